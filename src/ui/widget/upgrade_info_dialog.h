#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "configkit/upgrade_version_info.h"

// The change log of the installed version as a sheet: the header with the
// close button, then each non-empty group (articles, new, improved, fixed)
// as its heading and its lines. Everything shown is built in.
class UpgradeInfoDialog : public QWidget {
    Q_OBJECT
public:
    // One article: its title and link.
    struct _Article {
        QString title;
        QString link;
    };
    // One row of the log.
    struct Entry {
        enum class Kind { Group, Article, Line } kind;
        ChangeLogGroup group;
        QString text;  // the heading, the article's title or the line
        QString link;  // articles only
    };

    explicit UpgradeInfoDialog(QWidget* parent = nullptr);

    // The rows in order.
    static QList<Entry> entries();
    static QString heading(ChangeLogGroup group);
    static QColor groupColor(ChangeLogGroup group);
    // The second article's address, a setting of this build.
    static const QString kNextArticleUrl;

    // Opens the sheet.
    static void show(QWidget* context);

    static QList<_Article> _latestArticles();
    static QStringList _optimizeLogs();
    static QStringList _fixLogs();
};
