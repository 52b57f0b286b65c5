/*
 * Draws a round button with a plus glyph and holds it at the bottom right of its parent. The tap
 * action hangs on the clicked signal, so mouse, Space and Enter share one path, while a tooltip
 * event goes to showTooltip. An event filter on the parent repeats _keepInCorner when the parent
 * resizes or is shown, and a ParentChange event puts the filter on the new parent.
 */
#include "ui/base/fab_button.h"

#include <QGraphicsDropShadowEffect>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kFabIconPadding = 12;

}  // namespace

FabButton::FabButton(std::function<void()> onTap, std::function<void()> onTooltip, const QString& text,
                     QWidget* parent)
    : QAbstractButton(parent), _onTooltip(std::move(onTooltip)) {
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(text);
    setAccessibleName(text);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 0x50));
    setGraphicsEffect(shadow);
    // Calling an empty std::function throws, so without a tap action nothing is connected.
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    base::followTheme(this, [this] { update(); });
    // Virtual calls during base construction do not reach this class's event(), so a parent given
    // at construction is watched from here.
    if (parent) {
        parent->installEventFilter(this);
        _keepInCorner();
    }
}

void FabButton::showTooltip() {
    QToolTip::showText(mapToGlobal(QPoint(0, -height() / 2)), toolTip(), this);
    if (_onTooltip) _onTooltip();
}

bool FabButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        showTooltip();
        return true;
    }
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        _keepInCorner();
    }
    return QAbstractButton::event(event);
}

bool FabButton::eventFilter(QObject* watched, QEvent* event) {
    // Comparing with the current parent ignores events from one the button has since left.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        _keepInCorner();
    return QAbstractButton::eventFilter(watched, event);
}

void FabButton::keyPressEvent(QKeyEvent* event) {
    // This class is neither a QPushButton nor a QToolButton, so EnterPressesButtons passes it over
    // and Enter is handled here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FabButton::_keepInCorner() {
    QWidget* parent = parentWidget();
    if (!parent || isWindow()) return;
    // In an 800 by 600 parent the top-left corner lands at 728, 528: 800 - 56 - 16 and 600 - 56 -
    // 16.
    move(parent->width() - width() - kEdgeMargin, parent->height() - height() - kEdgeMargin);
    raise();
}

void FabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colorScheme.secondary);
    painter.drawEllipse(QRectF(rect()));
    if (isDown() || underMouse() || hasFocus()) {
        painter.setBrush(base::withOpacity(theme.colorScheme.onSecondary, isDown() ? 0.20 : 0.10));
        painter.drawEllipse(QRectF(rect()));
    }
    // 56 - 24 - 8 gives 24, and the box then starts at (56 - 24) / 2 = 16 on both axes.
    const int icon = kSize - 2 * kFabIconPadding - 8;  // the 24 icon inside its padded face
    const QRect box((width() - icon) / 2, (height() - icon) / 2, icon, icon);
    painter.drawPixmap(box, base::glyphPicture(base::Glyph::Plus, icon, theme.colorScheme.onSecondary));
}

namespace base {

FabButton* buildFabButton(std::function<void()> onTap, std::function<void()> onTooltip, const QString& text,
                          QWidget* parent) {
    return new FabButton(std::move(onTap), std::move(onTooltip), text, parent);
}

}  // namespace base
