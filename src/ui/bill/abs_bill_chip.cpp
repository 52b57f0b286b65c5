/*
 * Draws pill-shaped chips on top of QAbstractButton and sizes them from their label. The base
 * class holds the label, margin, highlight and trailing icon; setters that can change the size
 * call updateGeometry() so that the layout asks sizeHint() again. Painting takes its colours from
 * two virtual methods, which the choice chip overrides to follow its selected state. Clicks reach
 * the owner through callbacks passed to the subclasses' constructors.
 */
#include "ui/bill/abs_bill_chip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kChipPaddingH = 12;

// Used for both measuring and painting. The two must pass the same bold flag, or the label would
// be drawn wider than the room sizeHint() reserved.
QFont chipLabelFont(const QWidget* chip, bool bold) {
    QFont font = chip->font();
    font.setPixelSize(14);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace

AbsBillChip::AbsBillChip(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    base::followTheme(this, [this] { update(); });
}

void AbsBillChip::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

// Without a label the visible text is read out. setLabel() overwrites the accessible name, so a
// separate one has to be set after it.
void AbsBillChip::setSemanticsLabel(const std::optional<QString>& label) { setAccessibleName(label.value_or(text())); }

void AbsBillChip::setOuterMargin(const QMargins& margin) {
    _margin = margin;
    updateGeometry();
}

void AbsBillChip::setTrailingDone(bool shown, std::function<void()> onPress) {
    _trailingDone = shown;
    _onTrailing = std::move(onPress);
    updateGeometry();
    update();
}

void AbsBillChip::setHighlighted(bool on, const std::optional<QColor>& accent) {
    _highlighted = on;
    _accent = accent;
    // Bold text is wider, so a highlight can change the chip's size and not just its colours.
    updateGeometry();
    update();
}

// A label 60 pixels wide gives 60 + 24 + 4 = 88, or 112 with the trailing icon, plus the margins.
// A label of 400 is capped at 150 and gives 178.
QSize AbsBillChip::sizeHint() const {
    const QFontMetrics metrics(chipLabelFont(this, _highlighted));
    const int label = std::min(metrics.horizontalAdvance(text()), kMaxLabelWidth);
    // A few pixels of slack: the label is never cut by rounding.
    const int width = label + 2 * kChipPaddingH + 4 + (_trailingDone ? kTrailingIconWidth - 4 : 0);
    return {width + _margin.left() + _margin.right(), kHeight + _margin.top() + _margin.bottom()};
}

// Serves both the drawing of the icon and the press test in mouseReleaseEvent, so the picture and
// its active area move together.
QRect AbsBillChip::trailingRect() const {
    const QRect body = rect().marginsRemoved(_margin);
    return {body.right() - kTrailingIconWidth, body.top(), kTrailingIconWidth, body.height()};
}

QColor AbsBillChip::backgroundColor() const {
    const ThemeData& theme = base::theme();
    return _highlighted ? base::withOpacity(_accent.value_or(theme.colorScheme.secondary), 0.2) : theme.cardColor;
}

QColor AbsBillChip::labelColor() const {
    const ThemeData& theme = base::theme();
    return _highlighted ? _accent.value_or(theme.colorScheme.secondary) : theme.textMain;
}

void AbsBillChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin stays unpainted. The half-pixel inset makes room for the antialiased focus
    // outline, and a radius of half the height gives fully round ends.
    const QRectF body = QRectF(rect().marginsRemoved(_margin)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, body.height() / 2, body.height() / 2);
    p.fillPath(path, backgroundColor());
    if (hasFocus()) {
        p.setPen(QPen(base::theme().colorScheme.secondary, 1.5));
        p.drawPath(path);
    }
    p.setFont(chipLabelFont(this, _highlighted));
    p.setPen(labelColor());
    QRect textRect = rect().marginsRemoved(_margin).adjusted(kChipPaddingH, 0, -kChipPaddingH + 2, 0);
    // The text ends where the icon's area begins; the label is then shortened to this width or 150
    // pixels, whichever is smaller.
    if (_trailingDone) textRect.setRight(trailingRect().left());
    const QString shown = p.fontMetrics().elidedText(text(), Qt::ElideRight, std::min(textRect.width(), kMaxLabelWidth));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    if (_trailingDone) {
        const QPixmap done = base::glyphPicture(base::Glyph::CheckCircle, 18, labelColor());
        const QRect icon = trailingRect();
        p.drawPixmap(icon.center().x() - 10, icon.center().y() - 9, done);
    }
}

void AbsBillChip::mouseReleaseEvent(QMouseEvent* event) {
    // Runs the icon's action only when the chip is still held down and the release falls on the
    // icon. Returning without the base handler keeps clicked from being emitted, so one press
    // never triggers both actions. With no callback set, the icon acts as part of the chip.
    if (_trailingDone && _onTrailing && trailingRect().contains(event->position().toPoint()) && isDown()) {
        setDown(false);
        _onTrailing();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void AbsBillChip::changeEvent(QEvent* event) {
    // The theme's font arrives after the chip was laid out: measure again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        // updateGeometry() only informs a layout; the parent is resized as well so that its own
        // size fits the new measure.
        if (parentWidget()) parentWidget()->adjustSize();
    }
    QAbstractButton::changeEvent(event);
}

void AbsBillChip::keyPressEvent(QKeyEvent* event) {
    // Space presses a focused chip; Enter stays with the keypad (it saves).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

AddBillActionChip::AddBillActionChip(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : AbsBillChip(parent) {
    setLabel(label);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
}

AddBillChoiceChip::AddBillChoiceChip(const QString& label, bool selected, std::function<void(bool)> onSelected,
                                     QWidget* parent)
    : AbsBillChip(parent), _selected(selected), _onSelected(std::move(onSelected)) {
    setLabel(label);
    // Must follow setLabel(), which has just set the accessible name to the bare label without the
    // on/off state.
    updateAccessibleName();
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Reports the wanted state but leaves _selected as it is: the chip changes only when the
        // owner calls setSelected(), so an owner can refuse the press.
        if (_onSelected) _onSelected(!_selected);
    });
}

// Doesn't call _onSelected, so an owner may call it from within that callback without a loop. The
// font does not depend on the selection, so a repaint is enough.
void AddBillChoiceChip::setSelected(bool selected) {
    _selected = selected;
    updateAccessibleName();
    update();
}

void AddBillChoiceChip::updateAccessibleName() {
    const S& s = S::current();
    setAccessibleName(text() + QLatin1Char(' ') + (_selected ? s.a11y_switch_on() : s.a11y_switch_not()));
}

// Looks at the selection alone; setHighlighted() has no effect on this chip's colours, though it
// still makes the label bold.
QColor AddBillChoiceChip::backgroundColor() const {
    return _selected ? base::theme().colorScheme.secondary : base::theme().cardColor;
}

QColor AddBillChoiceChip::labelColor() const {
    return _selected ? base::theme().colorScheme.onSecondary : base::theme().textMain;
}
