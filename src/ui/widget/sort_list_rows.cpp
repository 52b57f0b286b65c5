/*
 * Offers free functions for drag-to-sort pages: painting for a row, widgets for the app bar and
 * the way a page opens. The painters keep no state; the caller passes the row's rect and flags,
 * and colours are read from the theme on every call. paintHandle also returns the rect that is
 * left for the row's content, so it has to be called before that content is laid out.
 */
#include "ui/widget/sort_list_rows.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace sort_list {

void paintRowSurface(QPainter* painter, const QRectF& row, bool first, bool last, bool dragged, bool focused) {
    const ThemeData& theme = base::theme();
    const double r = 8;
    QPainterPath surface;
    if (dragged) {
        // The dragged row rises: a soft shadow under a rounded card.
        for (int i = 4; i >= 1; --i) {
            // Four translucent layers overlap, so the shadow is darkest near the card and fades
            // outwards. The shift of 3 lets it fall downwards: at i = 4 it reaches 1 above the row
            // and 7 below.
            QPainterPath shadow;
            shadow.addRoundedRect(row.adjusted(-i, -i + 3, i, i + 3), r + i, r + i);
            painter->fillPath(shadow, QColor(0, 0, 0, 10));
        }
        surface.addRoundedRect(row, r, r);
    } else {
        // The rects below overlap the rounded one, and winding fill joins them where the default
        // odd-even rule would leave holes.
        surface.setFillRule(Qt::WindingFill);
        surface.addRoundedRect(row, (first || last) ? r : 0, (first || last) ? r : 0);
        // A half-height rect squares off the corners on the side that meets a neighbour. The first
        // row keeps its top corners round, the last its bottom ones, and a single row all four.
        if (!first) surface.addRect(row.adjusted(0, 0, 0, -row.height() / 2));
        if (!last) surface.addRect(row.adjusted(0, row.height() / 2, 0, 0));
    }
    const QPainterPath shape = surface.simplified();
    painter->fillPath(shape, theme.cardColor);
    if (focused) painter->fillPath(shape, base::withOpacity(theme.colorScheme.secondary, 0.10));
}

QRectF paintHandle(QPainter* painter, const QRectF& row) {
    // For a row from 0 to 400 with a height of 56 the handle starts at x 360 and y 16, and the
    // content rect is 348 wide. On a very narrow row that width stops at 0.
    const QRect handle(int(row.right()) - 16 - 24, int(row.top()) + (int(row.height()) - 24) / 2, 24, 24);
    painter->drawPixmap(handle, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                                   base::theme().hintColor));
    return QRectF(row.left(), row.top(), std::max(0.0, handle.left() - 12 - row.left()), row.height());
}

void paintDivider(QPainter* painter, const QRectF& row, bool last, bool dragged, double leftInset) {
    if (last || dragged) return;
    painter->setPen(QPen(base::theme().dividerColor, 0.5));
    painter->drawLine(QPointF(row.left() + leftInset, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
}

QList<QWidget*> saveActions(bool changed, bool saving, std::function<void()> onSave, const QString& objectPrefix) {
    // An unchanged order gives no action, even when saving is set.
    if (!changed) return {};
    if (saving) {
        auto* spinner = new QToolButton;
        spinner->setObjectName(objectPrefix + QStringLiteral("Saving"));
        spinner->setAutoRaise(true);
        auto* layout = new QVBoxLayout(spinner);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->addWidget(new ZTActivityIndicator(base::theme().colorScheme.secondary, 9, spinner), 0, Qt::AlignCenter);
        spinner->setMinimumSize(48, 40);
        return {spinner};
    }
    ZTAppBar::SimpleBarActionOptions save;
    save.title = S::current().common_save();
    ThemeTextStyle style = base::theme().bodyLarge;
    style.weight = 700;
    style.color = base::theme().colorScheme.secondary;
    save.titleTextStyle = style;
    QToolButton* button = ZTAppBar::buildSimpleBarAction(std::move(onSave), save);
    button->setObjectName(objectPrefix + QStringLiteral("Save"));
    return {button};
}

void replaceAppBar(QVBoxLayout* column, QWidget*& current, QWidget* next) {
    if (current) {
        column->replaceWidget(current, next);
        current->hide();
        current->deleteLater();
    } else {
        column->insertWidget(0, next);
    }
    // The caller's pointer is updated through the reference, so the next call replaces this bar.
    current = next;
    current->show();
}

void openSortPage(QWidget* context, const std::function<QWidget*(bool showClose)>& make) {
    if (Responsive::isDesktop(context)) {
        SheetOptions options;
        options.showAsDialog = true;
        // The builder holds its own copy of make, so it doesn't depend on the caller's function
        // object staying alive.
        openSheet(context, [make](QWidget*) {
            QWidget* page = make(true);
            page->setMinimumSize(440, 520);
            return page;
        }, options);
        return;
    }
    gotoPage(context, make(false));
}

}  // namespace sort_list
