#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QHBoxLayout;
class QPushButton;

// A plain bar at the top of a page: a leading button, the title and the
// actions at its right end, with a divider under it.
class SimplePageBar : public QWidget {
    Q_OBJECT
public:
    explicit SimplePageBar(QWidget* parent = nullptr);

    // The leading button: "←" (back) or "×" (close), with its tap.
    QPushButton* setLeading(const QString& glyph, const QString& accessibleName, std::function<void()> onTap);
    void setTitle(const QString& title);
    QString title() const;
    // Adds a widget at the right end, after the ones added before.
    void addAction(QWidget* action);
    // A flat button of the bar.
    static QPushButton* barButton(const QString& glyph, const QString& accessibleName, std::function<void()> onTap,
                                  QWidget* parent = nullptr);

    QPushButton* leading() const { return _leading; }
    QLabel* titleLabel() const { return _title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* _row;
    QPushButton* _leading = nullptr;
    QLabel* _title;
    QHBoxLayout* _actions;
};
