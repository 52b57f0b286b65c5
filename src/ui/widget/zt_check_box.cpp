/*
 * Draws a check box from one of two pictures and flips it on a click or the space key. Both ways
 * go through tap, which asks the optional gate first and then reports the new state. Without a
 * change callback the box is a mere picture that takes neither focus nor clicks.
 */
#include "ui/widget/zt_check_box.h"

#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

ZTCheckBox::ZTCheckBox(bool value, std::function<void(bool)> onChanged, BeforeChange beforeChange, QMargins padding,
                       QWidget* parent)
    : QWidget(parent), _value(value), _checked(value), _onChanged(std::move(onChanged)),
      _beforeChange(std::move(beforeChange)), _padding(padding) {
    setObjectName(QStringLiteral("ZTCheckBox"));
    setFixedSize(sizeHint());
    if (_onChanged) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
}

void ZTCheckBox::setValue(bool value) {
    // A tap changes _checked but not _value, so this compares with the last value given from
    // outside.
    if (value == _value) return;
    _value = value;
    _checked = value;
    update();
}

QString ZTCheckBox::pictureName() const {
    return _checked ? QStringLiteral("assets/icons/ic_checkbox_on.svg") : QStringLiteral("assets/icons/ic_checkbox_off.svg");
}

void ZTCheckBox::tap() {
    if (!_onChanged) return;
    if (_beforeChange) {
        const std::optional<bool> allowed = _beforeChange();
        // Only an explicit false blocks the change; an empty answer lets it through like true.
        if (allowed.has_value() && !*allowed) return;
    }
    // Flipped before the callback runs, so the callback receives the new state.
    _checked = !_checked;
    update();
    _onChanged(_checked);
}

QSize ZTCheckBox::sizeHint() const {
    return QSize(18 + _padding.left() + _padding.right(), 18 + _padding.top() + _padding.bottom());
}

void ZTCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(_padding.left(), _padding.top(), base::assetPicture(pictureName(), QSize(18, 18)));
    if (hasFocus()) {
        painter.setPen(QPen(base::withOpacity(base::theme().colorScheme.secondary, 0.6), 1));
        // The focus ring lies 1.5 outside the 18 wide picture on each side, hence 21. With a
        // padding below 2 its outer edge is clipped by the widget.
        painter.drawRoundedRect(QRectF(_padding.left() - 1.5, _padding.top() - 1.5, 21, 21), 4, 4);
    }
}

void ZTCheckBox::mousePressEvent(QMouseEvent* event) {
    // A plain picture lets the tap through to its row.
    if (!_onChanged || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _pressed = true;
    event->accept();
}

void ZTCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!_onChanged) {
        event->ignore();
        return;
    }
    // Only the end of a press on the box itself, never of a click that
    // closed a dialog over it.
    if (event->button() != Qt::LeftButton || !std::exchange(_pressed, false)) return;
    // The padding belongs to the clickable area, and a release outside it cancels the click.
    if (rect().contains(event->position().toPoint())) tap();
}

void ZTCheckBox::keyPressEvent(QKeyEvent* event) {
    if (_onChanged && event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}
