/*
 * Holds small parts for bottom sheets: a round close button, a spacer for the bottom edge, a panel
 * background with a shadow, and a segment label. They work independently of each other. Mouse and
 * keyboard input on the button both lead to tap(), and colours are read from the current theme
 * when painting, apart from the shadow's, which a theme handler sets.
 */
#include "ui/widget/bottom_sheet_close_button.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_widget_support.h"

BottomSheetCloseButton::BottomSheetCloseButton(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("BottomSheetCloseButton"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so the focus ring does not appear on a mouse
    // press.
    setFocusPolicy(Qt::TabFocus);
    base::followLanguage(this, [this] { setAccessibleName(S::current().common_close()); });
}

void BottomSheetCloseButton::tap() {
    // A given handler replaces the default entirely: the route is not popped here, so the handler
    // must close the sheet itself.
    if (_onClose) {
        _onClose();
        return;
    }
    popRoute(this);
}

void BottomSheetCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.canvasColor);
    painter.drawEllipse(QRectF(rect()));
    painter.drawPixmap(4, 4, base::glyphPicture(base::Glyph::Close, 20, theme.hintColor));
    if (hasFocus()) {
        painter.setPen(QPen(base::withOpacity(theme.colorScheme.secondary, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        // The half pixel inset keeps the one pixel pen inside the widget, where it would otherwise
        // be clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void BottomSheetCloseButton::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release inside the button, so dragging off it before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void BottomSheetCloseButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    // Other keys go to the base class, which ignores them so that a parent can handle them.
    QWidget::keyPressEvent(event);
}

SafeAreaEmpty::SafeAreaEmpty(int bottomInset, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SafeAreaEmpty"));
    // At least 24 pixels: an inset of 0 gives 24, one of 34 gives 34.
    setFixedHeight(std::max(24, bottomInset));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

BottomPanelWrapper::BottomPanelWrapper(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    setObjectName(QStringLiteral("BottomPanelWrapper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 0);
    // The widget takes ownership of the effect. Setting another one later would delete it while
    // the handler below still holds its pointer.
    setGraphicsEffect(shadow);
    base::followTheme(this, [shadow] { shadow->setColor(base::withOpacity(base::theme().hintColor, 0.25)); });
}

void BottomPanelWrapper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r(rect());
    // The outline runs clockwise from the bottom left. Just the upper corners curve; the lower
    // ones stay square.
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + 12);
    path.quadTo(r.left(), r.top(), r.left() + 12, r.top());
    path.lineTo(r.right() - 11, r.top());
    path.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + 12);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    painter.fillPath(path, base::theme().cardColor);
}

CupertinoSegItem::CupertinoSegItem(const QString& text, bool small, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("CupertinoSegItem"));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(small ? 8 : 12, 0, small ? 8 : 12, 0);
    if (small) {
        // Changing a copy of the current font keeps its family and weight; the regular item keeps
        // its font as it is.
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
    }
}
