/*
 * Holds small display widgets for rows and headers: a chevron, a button that clears an input, text
 * on a coloured ground, and two-line header items. The chevron, the clear button and the plain
 * label look up the theme's hint colour while painting, so a repaint is enough to pick up a new
 * one. The header items style their child labels inside a callback given to base::followTheme. The
 * coloured label and the badge paint only their ground and leave the text to QLabel.
 */
#include "ui/widget/zt_label_widget.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

// Without a size the chevron is 17 pixels square; the same number fixes the widget and the
// picture, so they cannot drift apart.
ArrowIndicatorRightWidget::ArrowIndicatorRightWidget(bool pointRight, std::optional<int> size,
                                                     std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), _pointRight(pointRight), _size(size.value_or(17)), _color(std::move(color)) {
    setObjectName(QStringLiteral("ArrowIndicatorRightWidget"));
    setFixedSize(_size, _size);
    // Clicks pass through to the widget behind, so a chevron in a tappable row does not block the
    // tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArrowIndicatorRightWidget::setPointRight(bool pointRight) {
    _pointRight = pointRight;
    update();
}

void ArrowIndicatorRightWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, base::glyphPicture(_pointRight ? base::Glyph::ChevronRight : base::Glyph::ChevronDown,
                                                _size, _color.value_or(base::theme().hintColor)));
}

namespace base {
ArrowIndicatorRightWidget* buildArrowIndicator(std::optional<QColor> color, QWidget* parent) {
    return new ArrowIndicatorRightWidget(true, 20, std::move(color), parent);
}
}  // namespace base

InputClearButton::InputClearButton(QLineEdit* controller, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), _controller(controller), _onClear(std::move(onClear)) {
    setObjectName(QStringLiteral("InputClearButton"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

// The field is emptied before the callback runs, so the callback already finds it empty. Either
// part may be missing.
void InputClearButton::tap() {
    if (_controller) _controller->clear();
    if (_onClear) _onClear();
}

void InputClearButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(2, 2, base::glyphPicture(base::Glyph::Clear, 20, base::theme().hintColor));
}

void InputClearButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release inside the button counts; sliding off before letting go does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

ZTLabelWidget::ZTLabelWidget(const QString& text, int marginRight, bool large, QWidget* parent)
    : QLabel(text, parent), _full(text), _marginRight(marginRight) {
    setObjectName(QStringLiteral("ZTLabelWidget"));
    setTextFormat(Qt::PlainText);
    // The outer right margin is added to the 2 pixels of inner padding, so the size hint reserves
    // room for it; paintEvent() then leaves that strip unpainted.
    setContentsMargins(2, 1, 2 + marginRight, 1);
    if (!large) {
        QFont f = font();
        f.setPixelSize(10);
        setFont(f);
    }
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Draws the text itself, without QLabel's painting, so that it can be shortened with an ellipsis.
// A width of 50 with a right margin of 6 gives a ground of 44 and 40 for the text.
void ZTLabelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor hint = base::theme().hintColor;
    const QRectF box = QRectF(rect()).adjusted(0, 0, -_marginRight, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::withOpacity(hint, 0.15));
    painter.drawRoundedRect(box, 2, 2);
    painter.setPen(hint);
    const QRect textBox = box.toRect().adjusted(2, 1, -2, -1);
    painter.drawText(textBox, Qt::AlignCenter, fontMetrics().elidedText(_full, Qt::ElideRight, textBox.width()));
}

ColoredLabel::ColoredLabel(const QString& text, const QColor& color, QMargins margin, std::optional<ThemeTextStyle> style,
                           QWidget* parent)
    : QLabel(text, parent), _color(color), _margin(margin) {
    setObjectName(QStringLiteral("ColoredLabel"));
    setTextFormat(Qt::PlainText);
    // The margin lies outside the coloured ground and 3 by 1 pixels of padding inside it: a left
    // margin of 4 starts the colour at 4 and the text at 7.
    setContentsMargins(margin.left() + 3, margin.top() + 1, margin.right() + 3, margin.bottom() + 1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (style) base::styleLabel(this, *style);
}

// The block closes this painter before QLabel opens its own, as a widget can have only one active
// painter at a time. The ground has to come first or it would cover the text.
void ColoredLabel::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawRoundedRect(QRectF(rect()).marginsRemoved(_margin.toMarginsF()), 2, 2);
    }
    QLabel::paintEvent(event);
}

// The spaces become part of the label, so text() returns the padded string and not the one passed
// in.
StatusBadgeWidget::StatusBadgeWidget(const QString& text, const QColor& color, QWidget* parent)
    : QLabel(QLatin1Char(' ') + text + QLatin1Char(' '), parent), _color(color) {
    setObjectName(QStringLiteral("StatusBadgeWidget"));
    setTextFormat(Qt::PlainText);
    setContentsMargins(8, 4, 8, 4);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    base::styleLabel(this, 12, 0, Qt::white);
}

void StatusBadgeWidget::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        // Half the height makes round ends, up to a radius of 24: a badge 30 high gets 15, one 60
        // high gets 24.
        const double r = std::min(24.0, height() / 2.0);
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }
    QLabel::paintEvent(event);
}

HeaderItemWidget::HeaderItemWidget(const QString& title, const QString& value, std::optional<ThemeTextStyle> valueStyle,
                                   bool alignStart, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("HeaderItemWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _title = new QLabel(title, this);
    _value = new QLabel(value, this);
    for (QLabel* label : {_title, _value}) label->setTextFormat(Qt::PlainText);
    const Qt::Alignment align = alignStart ? Qt::AlignLeft : Qt::AlignHCenter;
    column->addWidget(_title, 0, align);
    column->addWidget(_value, 0, align);
    // The theme is read inside the callback, so each run uses the colours of that moment.
    // `valueStyle` is captured by copy because the parameter is gone once the constructor returns;
    // when given, it replaces the default style in each run.
    base::followTheme(this, [this, valueStyle] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_title, theme.bodySmall);
        base::styleLabel(_value, valueStyle.value_or(ThemeTextStyle{16, 700, theme.textMain}));
    });
}

// The amount is formatted once, here; the callback below restyles the labels but does not format
// it again. The caption is needed only there, so it is captured as a pointer and has no field; as
// a child of this widget it is deleted along with it.
HeaderMoneyItemWidget::HeaderMoneyItemWidget(double money, const QString& label, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HeaderMoneyItemWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    _money = new QLabel(date_utils::formatMoney(money), this);
    auto* text = new QLabel(label, this);
    for (QLabel* l : {_money, text}) {
        l->setTextFormat(Qt::PlainText);
        column->addWidget(l, 0, Qt::AlignHCenter);
    }
    base::followTheme(this, [this, text] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_money, 16, 700, theme.textMain);
        base::styleLabel(text, theme.bodySmall.size, 0, theme.hintColor);
    });
}
