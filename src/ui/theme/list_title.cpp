/*
 * Lays out a list row from a title, which takes the spare width, and one trailing widget: the
 * caller's own or a label made from the value. The constructor sets up layout, tap action and
 * accessible name once, while the callback given to the theme follower restyles the labels. The
 * height floor is kept twice, as the widget's minimum height and in its size hint.
 */
#include "ui/theme/list_title.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kListTitleMinHeight = 48;
constexpr int kListTitleValueSize = 14;

}  // namespace

ListTitle::ListTitle(const QString& title, const std::optional<QString>& value, Options options, QWidget* parent)
    : ZTTapSurface(parent) {
    const ThemeData& theme = base::theme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.listTilePaddingH, theme.listTilePaddingV, theme.listTilePaddingH,
                            theme.listTilePaddingV);
    row->setSpacing(16);
    _title = new QLabel(title, this);
    // Plain text keeps a title such as "<b>x</b>" literal; QLabel's default would detect markup
    // and render it.
    _title->setTextFormat(Qt::PlainText);
    row->addWidget(_title, 1);
    if (options.trailingWidget) {
        _trailing = options.trailingWidget;
        _trailing->setParent(this);
    } else {
        // Made even without a value, so `_trailing` is never null; `_value` stays null only beside
        // a caller's widget, hence the check in the theme callback.
        _value = new QLabel(value.value_or(QString()), this);
        _value->setTextFormat(Qt::PlainText);
        _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _trailing = _value;
    }
    row->addWidget(_trailing, 0, Qt::AlignVCenter);
    setMinimumHeight(kListTitleMinHeight);
    setOnTap(std::move(options.onTap));
    // "Language" with the value "English" gives "Language English"; an empty value adds no
    // trailing space.
    setAccessibleName(value && !value->isEmpty() ? title + QLatin1Char(' ') + *value : title);
    base::followTheme(this, [this] {
        const ThemeData& current = base::theme();
        base::styleLabel(_title, current.bodyLarge);
        if (_value) base::styleLabel(_value, kListTitleValueSize, 0, current.bodyMedium.color);
    });
}

QSize ListTitle::sizeHint() const {
    const QSize hint = ZTTapSurface::sizeHint();
    return {hint.width(), std::max(hint.height(), kListTitleMinHeight)};
}

namespace AppTheme {

ListTitle* buildListTitle(const QString& title, const std::optional<QString>& value, ListTitleOptions options,
                          QWidget* parent) {
    return new ListTitle(title, value, std::move(options), parent);
}

}  // namespace AppTheme
