#pragma once

#include <QString>
#include <QWidget>

// Stands in for a page that is not built yet: the app bar with the back
// arrow and the page's name, and the name again in the middle.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // `target` names the page (and its arguments); `withBack` shows the back
    // button (not on the home page).
    explicit PlaceholderPage(const QString& target, bool withBack = true, QWidget* parent = nullptr);

    QString target() const { return _target; }
    QWidget* bar() const { return _bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _target;
    QWidget* _bar;
};
