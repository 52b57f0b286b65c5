#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/base/account_input_decoration.h"

class QLabel;
class QVBoxLayout;
class QScrollArea;
class ZTActivityIndicator;

// The frame the account pages share: the app bar over a scrolling column
// that sits in the width-responsive frame, on the card colour.
namespace account_page_kit {

struct PageOptions {
    QString title;
    bool closeIcon = false;      // a close icon instead of the back arrow
    bool withDivider = false;
    QList<QWidget*> actions;     // taken over
    QMargins padding = QMargins(32, 32, 32, 32);
    int spacing = 24;
};

// Lays the page out; gives the column to fill (ending in a stretch is the
// caller's choice).
QVBoxLayout* buildPage(QWidget* page, const PageOptions& options);

// A text field of an account form, with its label, hint and error line.
struct FormField {
    QLineEdit* edit = nullptr;
    AccountInputDecoration* decoration = nullptr;
    void setError(const std::optional<QString>& error) const;
};
FormField buildField(QWidget* parent, const QString& label, const QString& hint, bool password = false,
                     int maxLength = 0);

// The welcome line (20, bold).
QLabel* buildWelcome(QWidget* parent);

}  // namespace account_page_kit

// A row of the account pages: a title, an optional value in the small text
// style, an arrow, or a small activity indicator while busy. Tab reaches it;
// Enter, Space and a click run it.
class AccountOptionRow : public QWidget {
    Q_OBJECT
public:
    AccountOptionRow(const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);
    void setValue(const QString& value);
    void setTitleColor(const std::optional<QColor>& color);
    void setArrow(bool arrow);
    void setBusy(bool busy);
    // Which corners are rounded (a group's first and last rows).
    void setRounded(bool top, bool bottom);
    QString title() const;
    QString value() const;
    bool busy() const { return _busy; }
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyTheme();

    std::function<void()> _onTap;
    QLabel* _title;
    QLabel* _value;
    QWidget* _arrow;
    ZTActivityIndicator* _spinner;
    std::optional<QColor> _titleColor;
    bool _busy = false;
    bool _top = true;
    bool _bottom = true;
};
