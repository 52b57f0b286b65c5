#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// Stands in for a page that is not built yet: the app bar with the back
// arrow and the page's title where the catalog has one, and in the middle
// the catalog's words that the page is not available yet. The page's own
// name (with its arguments) stays on `target` for the code that opened it.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // `target` names the page (and its arguments); `withBack` shows the back
    // button (not on the home page).
    explicit PlaceholderPage(const QString& target, bool withBack = true, QWidget* parent = nullptr);

    QString target() const { return _target; }
    QWidget* bar() const { return _bar; }
    // What the page shows in its middle.
    QString shownText() const;
    // The title the app bar shows for a page name (its first word); empty
    // for a page the catalog has no title for.
    static QString titleFor(const QString& target);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _target;
    QWidget* _bar;
    QLabel* _text;
};
