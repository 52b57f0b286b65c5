/*
 * Paints a period as a centred title with an arrow and opens the month picker on a click. A pick
 * goes only to the callback and leaves the title as it is; the text changes when setFilter is
 * called, which a title from watchingHomeTime does on each notice from homeTimeProvider. sizeHint
 * and paintEvent share the font and the spacing values, so a change to one layout must be made in
 * the other.
 */
#include "ui/home/appbar/appbar_choose_month_widget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

#include "home/home_header_support.h"
#include "home/home_time_provider.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kChoseMonthArrow = 18;
constexpr int kChoseMonthPadH = 6;

}  // namespace

AppBarChoseMonthWidget::AppBarChoseMonthWidget(MonthChanged callback, const DateFilter& filter, QWidget* parent)
    : QAbstractButton(parent), _callback(std::move(callback)), _filter(filter) {
    setObjectName(QStringLiteral("AppBarChoseMonthWidget"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &AppBarChoseMonthWidget::openPicker);
    base::followTheme(this, [this] { update(); });
    base::followLanguage(this, [this] {
        setAccessibleName(S::current().a11y_current_month());
        // Setting the same filter again rebuilds the title, description and tooltip in the new
        // language and has the width measured anew.
        setFilter(_filter);
    });
}

AppBarChoseMonthWidget::~AppBarChoseMonthWidget() {
    // Zero is the starting value and stays so for titles built by the constructor alone, which
    // have no listener to remove.
    if (_homeListener) homeTimeProvider().removeListener(_homeListener);
}

AppBarChoseMonthWidget* AppBarChoseMonthWidget::watchingHomeTime(MonthChanged callback, QWidget* parent) {
    auto* title = new AppBarChoseMonthWidget(std::move(callback), homeTimeProvider().value(), parent);
    // The listener holds a guarded pointer rather than the raw one, so a notice that comes after
    // the title is gone does nothing.
    QPointer<AppBarChoseMonthWidget> self(title);
    title->_homeListener = homeTimeProvider().addListener([self] {
        if (self) self->setFilter(homeTimeProvider().value());
    });
    return title;
}

void AppBarChoseMonthWidget::setFilter(const DateFilter& filter) {
    _filter = filter;
    setText(home_header::periodTitle(_filter));
    setAccessibleDescription(text());
    setToolTip(text());
    // The size hint depends on the text, so the layout has to ask for it again; a repaint alone
    // would keep the old width and elide a longer title.
    updateGeometry();
    update();
}

void AppBarChoseMonthWidget::openPicker() {
    QPointer<AppBarChoseMonthWidget> self(this);
    // A copy taken at opening: the callback gets the period the picker was opened on, even if the
    // filter changes while the picker is up.
    const DateFilter shown = _filter;
    showMonthPicker(
        window(), shown,
        [self, shown](const DateFilter& picked) {
            if (self && self->_callback) self->_callback(shown, picked);
        },
        std::nullopt, true);
}

QFont AppBarChoseMonthWidget::_titleFont() const {
    const ThemeTextStyle& style = base::theme().appBarTitle;
    QFont font = this->font();
    font.setPixelSize(style.size);
    // A style weight of zero or less counts as unset and gives way to the toolbar weight.
    font.setWeight(QFont::Weight(style.weight > 0 ? style.weight : base::theme().appBarToolbarWeight));
    return font;
}

// For a text 60 wide the width is 6 + 60 + 4 + 2 + 18 + 6 = 96. The height is at least 36 and
// grows once the font is taller than 28.
QSize AppBarChoseMonthWidget::sizeHint() const {
    const QFontMetrics metrics(_titleFont());
    // A little slack: eliding measures a hair wider than the advance.
    return QSize(kChoseMonthPadH + metrics.horizontalAdvance(text()) + 4 + 2 + kChoseMonthArrow + kChoseMonthPadH,
                 std::max(36, metrics.height() + 8));
}

void AppBarChoseMonthWidget::enterEvent(QEnterEvent* event) {
    _hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppBarChoseMonthWidget::leaveEvent(QEvent* event) {
    _hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AppBarChoseMonthWidget::paintEvent(QPaintEvent*) {
    const ThemeData& theme = base::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_hover || isDown() || hasFocus()) {
        painter.setPen(hasFocus() ? QPen(theme.colorScheme.secondary, 1.5) : Qt::NoPen);
        // With keyboard focus alone the fill has opacity 0, so only the ring shows. The inset of 1
        // below leaves room for the outer half of the 1.5 wide pen.
        painter.setBrush(base::withOpacity(theme.hintColor, isDown() ? 0.2 : (_hover ? 0.12 : 0)));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    const QColor color = theme.appBarTitle.color.isValid() ? theme.appBarTitle.color : theme.appBarForeground;
    const QFont font = _titleFont();
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetrics metrics(font);
    // At the hinted width of 96 for a 60 wide text, 64 is left for the text, `left` is 6 and the
    // arrow spans 72 to 90. At 136 the block keeps its size and `left` becomes 26. At 60 only 28
    // is left, and the text is elided.
    const int textWidth = std::max(0, width() - 2 * kChoseMonthPadH - 2 - kChoseMonthArrow);
    const int textAdvance = std::min(textWidth, metrics.horizontalAdvance(text()) + 4);
    // Centred as one piece: the text and its arrow.
    const int left = std::max(kChoseMonthPadH, (width() - textAdvance - 2 - kChoseMonthArrow) / 2);
    painter.drawText(QRect(left, 0, textAdvance, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.drawPixmap(QPoint(left + textAdvance + 2, (height() - kChoseMonthArrow) / 2),
                       base::glyphPicture(base::Glyph::ChevronDown, kChoseMonthArrow, color));
}

void AppBarChoseMonthWidget::changeEvent(QEvent* event) {
    // The style sheet sets the font once the widget is polished: measure again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
    QAbstractButton::changeEvent(event);
}
