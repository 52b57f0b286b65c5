/*
 * Shows a centred panel of choice rows in an overlay route. showSimpleDialog takes a title and
 * rows built by the caller, adds a cancel row when none is among them, and gives the panel to the
 * route together with the function that places it. The panel's layout makes the title and rows
 * children of the panel, so they are destroyed with it. A click or a key press ends in the row's
 * tap(), which runs the stored action. Here the cancel row alone closes the route itself; any
 * other row has to do so in its own action.
 */
#include "ui/widget/zt_simple_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"

namespace {

// The line is centred on its y, so at 0.25 above the bottom edge a pen 0.5 wide covers exactly the
// last half unit of the widget.
void paintSimpleDialogDivider(QWidget* widget) {
    QPainter painter(widget);
    QPen pen(base::theme().dividerColor);
    pen.setWidthF(base::theme().dividerThickness);
    painter.setPen(pen);
    const double y = widget->height() - 0.25;
    painter.drawLine(QPointF(0, y), QPointF(widget->width(), y));
}

}  // namespace

ZTSimpleDialogTitle::ZTSimpleDialogTitle(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ZTSimpleDialogTitle"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    auto* label = new QLabel(title, this);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    bold.setPixelSize(base::theme().titleLarge.size);
    label->setFont(bold);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    // An empty subtitle counts as none, so no blank label adds its height and the spacing of 4.
    if (subtitle && !subtitle->isEmpty()) {
        auto* sub = new QLabel(*subtitle, this);
        QFont small = sub->font();
        small.setPixelSize(base::theme().bodySmall.size);
        sub->setFont(small);
        QPalette palette = sub->palette();
        palette.setColor(QPalette::WindowText, base::theme().bodySmall.color);
        sub->setPalette(palette);
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        layout->addWidget(sub);
    }
}

void ZTSimpleDialogTitle::paintEvent(QPaintEvent*) { paintSimpleDialogDivider(this); }

ZTSimpleDialogOption::ZTSimpleDialogOption(const QString& text, std::function<void()> onTap, bool divider,
                                           bool selected, std::optional<QColor> textColor, QWidget* parent)
    : QWidget(parent), _text(text), _onTap(std::move(onTap)), _divider(divider), _selected(selected),
      _textColor(std::move(textColor)) {
    setObjectName(QStringLiteral("ZTSimpleDialogOption"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ZTSimpleDialogOption::setText(const QString& text) {
    _text = text;
    // sizeHint depends on the text, so the layout has to ask for it again; a repaint alone would
    // keep the old width.
    updateGeometry();
    update();
}

void ZTSimpleDialogOption::tap() {
    // A row may have no action; calling an empty std::function would throw.
    if (_onTap) _onTap();
}

QSize ZTSimpleDialogOption::sizeHint() const {
    const QFontMetrics metrics(font());
    // The width does not depend on the selection, so a checked row asks for the same space as an
    // unchecked one. Text 100 wide and 16 high gives 156 by 40.
    return QSize(metrics.horizontalAdvance(_text) + 8 + 24 + 24, metrics.height() + 24);
}

void ZTSimpleDialogOption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    if (_hover || hasFocus()) painter.fillRect(rect(), QColor(theme.textMain.red(), theme.textMain.green(), theme.textMain.blue(), 14));
    const QColor color = _textColor.value_or(theme.colorScheme.secondary);
    painter.setPen(color);
    const QFontMetrics metrics(font());
    const int textW = metrics.horizontalAdvance(_text);
    // The text and its check mark are centred as one group. In a row 280 wide with text of 100, a
    // selected row has checkW 22 and x = (280 - 100 - 22) / 2 = 79, and the mark's origin is at
    // 187; unselected, the text starts at 90.
    const int checkW = _selected ? 8 + 14 : 0;
    const int x = (width() - textW - checkW) / 2;
    painter.drawText(QRect(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
    if (_selected) {
        // The rounded check mark.
        QPen pen(color, 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF o(x + textW + 8, height() / 2.0);
        painter.drawPolyline(QPolygonF({o + QPointF(1, 0), o + QPointF(5, 4), o + QPointF(13, -5)}));
    }
    if (_divider) {
        QPen line(theme.dividerColor);
        line.setWidthF(theme.dividerThickness);
        painter.setPen(line);
        painter.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
    }
}

void ZTSimpleDialogOption::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the test lets a drag off the row cancel the tap. The tap comes last because its action may
    // close the dialog.
    if (rect().contains(event->position().toPoint())) tap();
}

void ZTSimpleDialogOption::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZTSimpleDialogOption::enterEvent(QEnterEvent* event) {
    _hover = true;
    update();
    QWidget::enterEvent(event);
}

void ZTSimpleDialogOption::leaveEvent(QEvent* event) {
    _hover = false;
    update();
    QWidget::leaveEvent(event);
}

// The base constructor only stores the lambda, so capturing this before the object is complete
// does no harm; it is used at the first tap.
ZTSimpleDialogOptionCancel::ZTSimpleDialogOptionCancel(const std::optional<QString>& text, QWidget* parent)
    : ZTSimpleDialogOption(
          text.value_or(S::current().common_cancel()), [this] { OverlayRoute::closeRouteOf(this); }, false, false,
          base::theme().bodySmall.color, parent) {
    setObjectName(QStringLiteral("ZTSimpleDialogOptionCancel"));
    // The catalog's cancel text is drawn by the row: it follows the language.
    if (!text) followLanguage(this, [this] { setText(S::current().common_cancel()); });
}

ZTSimpleDialog::ZTSimpleDialog(ZTSimpleDialogTitle* title, const QList<ZTSimpleDialogOption*>& options, QWidget* parent)
    : QWidget(parent), _options(options) {
    setObjectName(QStringLiteral("ZTSimpleDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    // The title may be null. The rows appear in list order, and _options keeps plain pointers to
    // widgets that the layout has made children of this panel.
    if (title) layout->addWidget(title);
    for (ZTSimpleDialogOption* option : options) layout->addWidget(option);
}

// Keeps 40 free at each side and 24 above and below. The 280 minimum yields to that cap: an area
// 360 wide gives 280 at x = 40, one 300 wide gives 220.
QRect ZTSimpleDialog::placeIn(const QSize& area) const {
    const int maxW = std::max(0, area.width() - 80);
    const int maxH = std::max(0, area.height() - 48);
    const int width = std::min(std::max(280, sizeHint().width()), maxW);
    // The height for a width is positive only when some child's height depends on its width, as
    // with the title's wrapped labels; otherwise the size hint serves.
    const int height = std::min(layout()->totalHeightForWidth(width) > 0 ? layout()->totalHeightForWidth(width) : sizeHint().height(), maxH);
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

void ZTSimpleDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, base::theme().dialogBackground);
}

OverlayRoute* showSimpleDialog(QWidget* context, ZTSimpleDialogTitle* title, const QList<ZTSimpleDialogOption*>& options) {
    QList<ZTSimpleDialogOption*> rows = options;
    // Every such dialog ends with one cancel row: the caller's own (a
    // "Close", say) or the plain one.
    const bool hasCancel = std::any_of(rows.cbegin(), rows.cend(), [](const ZTSimpleDialogOption* row) {
        return dynamic_cast<const ZTSimpleDialogOptionCancel*>(row) != nullptr;
    });
    // Works on a copy of the caller's list. A cancel row the caller supplied stays at its own
    // place in it.
    if (!hasCancel) rows.append(new ZTSimpleDialogOptionCancel());
    auto* dialog = new ZTSimpleDialog(title, rows);
    OverlayRoute* route = showPanelRoute(context, dialog, true, [](const QSize& area, QWidget* panel) {
        return static_cast<ZTSimpleDialog*>(panel)->placeIn(area);
    });
    return route;
}
