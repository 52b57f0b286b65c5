/*
 * Draws a button made of a currency code and a chevron, and turns activation into one callback.
 * The code is kept as the button's own text, so sizing, painting and code() read the same value.
 * Mouse clicks and the keys handled here end in the clicked signal, which is the one place the
 * callback is run. Hover is tracked by hand in _hovered and combined with Qt's pressed state when
 * the background is painted.
 */
#include "ui/currency/currency_choose_widget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/currency/currency_row_painter.h"
#include "ui/widget/zt_widget_support.h"

CurrencyChooseWidget::CurrencyChooseWidget(const QString& code, std::function<void()> onTap, bool enabled,
                                           QWidget* parent)
    : QAbstractButton(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("CurrencyChooseWidget"));
    setText(code);
    setEnabled(enabled);
    // Cursor and focus policy are derived from the flag once, here. A later setEnabled() alone
    // changes neither of them.
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    setMinimumWidth(72);
    base::followLanguage(this, [this] { setAccessibleName(S::current().a11_switch_currency()); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a button made without a callback ignores the
        // click.
        if (isEnabled() && _onTap) _onTap();
    });
}

void CurrencyChooseWidget::setCode(const QString& code) {
    setText(code);
    // The preferred width follows the code, so the layout has to ask sizeHint() again.
    updateGeometry();
    update();
}

QSize CurrencyChooseWidget::sizeHint() const {
    const QFontMetrics metrics(currency_rows::font(base::theme().bodyLarge.size, 500));
    // The width is padding 8, text, chevron 16 and padding 8, but at least 72: a text 30 wide
    // gives 62 and is raised to 72, a text 50 wide gives 82.
    return QSize(std::max(72, metrics.horizontalAdvance(text()) + 8 + 16 + 8), std::max(32, metrics.height() + 12));
}

void CurrencyChooseWidget::keyPressEvent(QKeyEvent* event) {
    if (isEnabled() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // click() runs the callback before it returns, so the handler leaves without touching the
        // widget again. Space is left to the base class.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CurrencyChooseWidget::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CurrencyChooseWidget::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CurrencyChooseWidget::paintEvent(QPaintEvent*) {
    const ThemeData& theme = base::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset moves the focus outline inwards; centred on the widget's edge, half of
    // it would be cut off.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(area, 4, 4);
    if (isEnabled() && (isDown() || _hovered)) painter.fillPath(path, base::withOpacity(theme.textMain, isDown() ? 0.12 : 0.06));
    if (hasFocus()) {
        painter.setPen(QPen(theme.colorScheme.secondary, 1.5));
        painter.drawPath(path);
    }
    const QColor color = isEnabled() ? theme.bodyLarge.color.isValid() ? theme.bodyLarge.color : theme.textMain
                                     : theme.disabledColor;
    const QFont f = currency_rows::font(theme.bodyLarge.size, 500);
    const int arrow = 16;
    const QRect content = rect().adjusted(8, 0, -8, 0);
    const int textWidth = QFontMetrics(f).horizontalAdvance(text());
    // Laid out from the right, so spare width collects on the left. At width 100 content.right()
    // is 91; a text 40 wide starts at 35 and ends at 74, and the chevron covers 76 to 91.
    const int left = content.right() - arrow - textWidth;
    painter.setFont(f);
    painter.setPen(color);
    painter.drawText(QRect(left, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    painter.drawPixmap(QPoint(content.right() - arrow + 1, (height() - arrow) / 2),
                       base::glyphPicture(base::Glyph::ChevronRight, arrow, color));
}
