#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "ui/widget/zt_tap_surface.h"

class QLabel;

// The settings of ListTitle.
struct ListTitleOptions {
    std::function<void()> onTap;
    QWidget* trailingWidget = nullptr;  // taken over; replaces the value text
};

// A plain list row: the title at the start and, at the end, the caller's
// trailing view or else the value as text of size 14 (empty when none). The
// theme's list-row padding at the sides; a tap, Enter or Space runs `onTap`.
class ListTitle : public ZTTapSurface {
    Q_OBJECT
public:
    using Options = ListTitleOptions;
    ListTitle(const QString& title, const std::optional<QString>& value, Options options = {},
              QWidget* parent = nullptr);

    QLabel* titleLabel() const { return _title; }
    // The value text, or null when a trailing view stands in its place.
    QLabel* valueLabel() const { return _value; }
    QWidget* trailing() const { return _trailing; }

    QSize sizeHint() const override;

private:
    QLabel* _title;
    QLabel* _value = nullptr;
    QWidget* _trailing;
};

// The shorthand of pages for a plain list row (the app bar's shorthand is
// AppTheme::buildAppBar).
namespace AppTheme {
ListTitle* buildListTitle(const QString& title, const std::optional<QString>& value, ListTitleOptions options = {},
                          QWidget* parent = nullptr);
}  // namespace AppTheme
