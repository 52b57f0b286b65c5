#pragma once

#include <QPointer>
#include <QWidget>

class SettingsPageContent;

// The settings screen: the plain settings list below the desktop width,
// and from 1100 logical pixels on the two-column layout.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);
    // The child shown now: a SettingsPageContent or a SettingsPagePCDelegate.
    QWidget* shown() const;

private:
    QWidget* _responsive = nullptr;
};

// The desktop settings layout: the list (isPC) at two fifths and, once a
// row has chosen a page, that page at three fifths. The pane index starts
// from none each time the layout opens.
class SettingsPagePCDelegate : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPagePCDelegate(QWidget* parent = nullptr);
    ~SettingsPagePCDelegate() override;

    SettingsPageContent* content() const { return _content; }
    QWidget* rightPage() const { return _right; }
    // The page of the right-hand pane for an index; null for an unknown one.
    static QWidget* _getRight(const QString& index, QWidget* parent);

private:
    void _show();
    // Builds the right-hand page anew (a new language's texts).
    void _rebuildRight();

    SettingsPageContent* _content = nullptr;
    QPointer<QWidget> _right;
    QString _rightIndex;
    int _listener = 0;
};
