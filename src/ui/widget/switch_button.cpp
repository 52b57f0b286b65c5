/*
 * Draws two hand-painted switches, a pill of text segments and an on/off track with a knob, and
 * turns clicks and keys into callbacks. Input does not change the shown state: tapSegment() and
 * toggle() report the wanted value, and the picture changes once the owner passes it back through
 * setSelectedIndex() or setValue(). In the pill, painting and hit testing both go through
 * layoutSegments(), so a click lands on the segment seen under it. Both widgets remember a left
 * press in `_pressed` and act on the release.
 */
#include "ui/widget/switch_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <utility>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// layoutSegments() and sizeHint() both add up these paddings and must stay in step. A single text
// 30 wide and 15 high gives a segment of 62 by 23 and a pill of 70 by 31.
constexpr int kSwitchPillPad = 4;
constexpr int kSwitchSegPadH = 16;
constexpr int kSwitchSegPadV = 4;

}  // namespace

SwitchButton::SwitchButton(QStringList items, int selectedIndex, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), _items(std::move(items)), _selectedIndex(selectedIndex), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("SwitchButton"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(_items.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// The selected index is kept as it is, even when the new list is shorter; no segment is then drawn
// as selected. updateGeometry() is needed because sizeHint() depends on the texts.
void SwitchButton::setItems(const QStringList& items) {
    _items = items;
    setFocusPolicy(_items.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    updateGeometry();
    update();
}

// Does not call `_onChanged`, so the owner can call it from inside that callback without a loop.
void SwitchButton::setSelectedIndex(int index) {
    if (index == _selectedIndex) return;
    _selectedIndex = index;
    update();
}

// Measuring and drawing must both use this font, or the texts would not fit their segments. The
// size is read from the theme at each call.
QFont SwitchButton::itemFont() const {
    QFont f = font();
    f.setPixelSize(base::theme().bodySmall.size);
    return f;
}

// Places the segments side by side from the left padding, then shifts them together to the centre.
// Texts 30 and 40 wide give segments at x 4 (62 wide) and x 66 (72 wide), a total of 142; in a
// widget 162 wide each moves right by 10.
QList<QRect> SwitchButton::layoutSegments() const {
    QList<QRect> rects;
    const QFontMetrics metrics(itemFont());
    const int h = metrics.height() + 2 * kSwitchSegPadV;
    int x = kSwitchPillPad;
    for (const QString& item : _items) {
        const int w = metrics.horizontalAdvance(item) + 2 * kSwitchSegPadH;
        rects.append(QRect(x, kSwitchPillPad, w, h));
        x += w;
    }
    // Centred in the widget's width.
    const int total = x + kSwitchPillPad;
    // Held at 0 so that in a widget narrower than the pill the first segment still starts at the
    // left padding and is not pushed out of view.
    const int shift = std::max(0, (width() - total) / 2);
    for (QRect& r : rects) r.translate(shift, std::max(0, (height() - (h + 2 * kSwitchPillPad)) / 2));
    return rects;
}

QRect SwitchButton::segmentRect(int index) const {
    const QList<QRect> rects = layoutSegments();
    return index >= 0 && index < rects.size() ? rects.at(index) : QRect();
}

QSize SwitchButton::sizeHint() const {
    if (_items.isEmpty()) return QSize(0, 0);
    const QFontMetrics metrics(itemFont());
    int w = 0;
    for (const QString& item : _items) w += metrics.horizontalAdvance(item) + 2 * kSwitchSegPadH;
    return QSize(w + 2 * kSwitchPillPad, metrics.height() + 2 * kSwitchSegPadV + 2 * kSwitchPillPad);
}

// Mouse and arrow keys both end here. An index out of range or an empty callback does nothing, and
// the selection itself is left to the owner.
void SwitchButton::tapSegment(int index) {
    if (index < 0 || index >= _items.size()) return;
    if (_onChanged) _onChanged(index);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    if (_items.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const QList<QRect> rects = layoutSegments();
    // Spans the first to the last segment and grows by the padding, so it follows the centring.
    // first() and last() need a non-empty list, which the early return above ensures.
    const QRect pill = QRect(rects.first().topLeft(), rects.last().bottomRight())
                           .adjusted(-kSwitchPillPad, -kSwitchPillPad, kSwitchPillPad, kSwitchPillPad);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scaffoldBackground);
    const double pillRadius = std::min(32.0, pill.height() / 2.0);
    painter.drawRoundedRect(QRectF(pill), pillRadius, pillRadius);
    painter.setFont(itemFont());
    for (int i = 0; i < rects.size(); ++i) {
        const bool selected = i == _selectedIndex;
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.cardColor);
            const double r = std::min(32.0, rects[i].height() / 2.0);
            painter.drawRoundedRect(QRectF(rects[i]), r, r);
        }
        painter.setPen(selected ? theme.bodyLarge.color : theme.titleSmall.color);
        painter.drawText(rects[i], Qt::AlignCenter, _items[i]);
    }
    // The index is checked again because the owner may have set one outside the list, and rects[]
    // must not be read with it.
    if (hasFocus() && _selectedIndex >= 0 && _selectedIndex < rects.size()) {
        painter.setPen(QPen(base::withOpacity(theme.colorScheme.secondary, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        const double r = std::min(32.0, rects[_selectedIndex].height() / 2.0);
        // Moved in by half a pixel so that the 1 wide line stays within the segment.
        painter.drawRoundedRect(QRectF(rects[_selectedIndex]).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
}

void SwitchButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || _items.isEmpty()) return QWidget::mousePressEvent(event);
    _pressed = true;
    event->accept();
}

void SwitchButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Clears the press even when the release hits no segment, so a press dragged off the pill
    // cannot count for a later release.
    if (!std::exchange(_pressed, false)) return;
    const QList<QRect> rects = layoutSegments();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(event->position().toPoint())) {
            tapSegment(i);
            return;
        }
    }
}

void SwitchButton::keyPressEvent(QKeyEvent* event) {
    // -2 marks a key that is not handled here, since -1 already comes from Left on the first
    // segment. That step is swallowed without a report, as is Right on the last one; there is no
    // wrap-around.
    const int next = event->key() == Qt::Key_Left    ? _selectedIndex - 1
                     : event->key() == Qt::Key_Right ? _selectedIndex + 1
                                                     : -2;
    if (next == -2) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (next >= 0 && next < _items.size()) tapSegment(next);
}

void SwitchButton::changeEvent(QEvent* event) {
    // itemFont() starts from the widget's own font, so a font change can alter the widths and the
    // layout has to ask for the size again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) updateGeometry();
    QWidget::changeEvent(event);
}

ZTSwitchWidget::ZTSwitchWidget(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value) {
    setObjectName(QStringLiteral("ZTSwitchWidget"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnChanged(std::move(onChanged));
}

// The callback also decides whether the switch is enabled: with an empty one it takes no focus,
// shows the plain arrow and ignores presses. The constructor goes through here to get the same
// set-up.
void ZTSwitchWidget::setOnChanged(std::function<void(bool)> onChanged) {
    _onChanged = std::move(onChanged);
    setFocusPolicy(_onChanged ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(_onChanged ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ZTSwitchWidget::setValue(bool value) {
    if (value == _value) return;
    _value = value;
    update();
}

// Reports the opposite of the current value and leaves `_value` alone, so the knob stays put until
// the owner calls setValue().
void ZTSwitchWidget::toggle() {
    if (_onChanged) _onChanged(!_value);
}

void ZTSwitchWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    // 51 by 31 at 0.8, anchored at the right centre.
    const QSizeF track(51 * 0.8, 31 * 0.8);
    // The track is 40.8 by 24.8, just inside the size hint of 41 by 25. At that size it starts at
    // x 0.2, y 0.1; extra width goes to its left.
    const QRectF r(width() - track.width(), (height() - track.height()) / 2.0, track.width(), track.height());
    QColor trackColor = _value ? theme.colorScheme.secondary : base::withOpacity(theme.hintColor, 0.35);
    if (!_onChanged) trackColor = base::withOpacity(trackColor, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double knob = r.height() - 4;
    // The knob is 20.8 across and keeps 2 from the track's edge on either side. In a box 41 wide
    // its left edge is at 2.2 when off and 18.2 when on.
    const double x = _value ? r.right() - 2 - knob : r.left() + 2;
    painter.setBrush(_onChanged ? QColor(Qt::white) : QColor(0xF2, 0xF2, 0xF2));
    painter.drawEllipse(QRectF(x, r.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(base::withOpacity(theme.colorScheme.secondary, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(-1.5, -1.5, 1.5, 1.5), r.height() / 2 + 1.5, r.height() / 2 + 1.5);
    }
}

void ZTSwitchWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_onChanged) return QWidget::mousePressEvent(event);
    _pressed = true;
    event->accept();
}

void ZTSwitchWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !std::exchange(_pressed, false)) return;
    // A release outside the widget cancels the click; the press has already been cleared by then.
    if (rect().contains(event->position().toPoint())) toggle();
}

void ZTSwitchWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

ExcludeSemanticsSwitch::ExcludeSemanticsSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : ZTSwitchWidget(value, std::move(onChanged), parent) {
    setObjectName(QStringLiteral("ExcludeSemanticsSwitch"));
    setAccessibleName(QString());
    setAccessibleDescription(QString());
}
