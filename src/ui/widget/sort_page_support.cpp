/*
 * Supplies the parts SortPageBase puts together, namely the body around the list, the bar's save
 * action and the swap of bars, along with painters for row cards. The bar is replaced as a whole
 * at each change of state: saveActions makes the widgets for the new state and placeAppBar puts
 * the finished bar into the column.
 */
#include "ui/widget/sort_page_support.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/responsive/responsive_views.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace sort_page {

void placeAppBar(QVBoxLayout* column, QWidget*& current, QWidget* next) {
    if (current) {
        // The layout hands back the old widget's item, which is ours to free.
        delete column->replaceWidget(current, next);
        // Hidden at once because the deletion waits for the event loop. That delay matters: a tap
        // on the old bar's own button can lead here, and the button must outlive its click
        // handler.
        current->hide();
        current->deleteLater();
    } else {
        column->insertWidget(0, next);
    }
    current = next;
    current->show();
}

// The widgets are created without a parent, so the caller has to hand them on to a bar. The
// spinner has no handler connected, which is why a tap during saving starts nothing.
QList<QWidget*> saveActions(bool changed, bool saving, std::function<void()> onSave, const QString& namePrefix) {
    if (!changed) return {};
    if (saving) {
        auto* spinner = new QToolButton;
        spinner->setObjectName(namePrefix + QStringLiteral("Saving"));
        spinner->setAutoRaise(true);
        auto* layout = new QVBoxLayout(spinner);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->addWidget(new ZTActivityIndicator(base::theme().colorScheme.secondary, 10, spinner), 0, Qt::AlignCenter);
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
    button->setObjectName(namePrefix + QStringLiteral("Save"));
    return {button};
}

QWidget* buildBody(ReorderableListView* list, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    column->addWidget(new SortTipsWidget(body));
    // The list moves from the page into the body, so hiding the body hides the tips, the list and
    // the footer together.
    list->setParent(body);
    list->setFrameShape(QFrame::NoFrame);
    // List and viewport are left unpainted so that the page's background shows between and below
    // the row cards.
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    list->viewport()->setAutoFillBackground(false);
    list->setMouseTracking(true);
    column->addWidget(list, 1);
    column->addWidget(new ResponsiveListFooter(false, body));
    return body;
}

void paintRowCard(QPainter& painter, const QRectF& row, bool first, bool last, bool dragged, bool focused) {
    const ThemeData& theme = base::theme();
    const double r = 8;
    QPainterPath surface;
    if (dragged) {
        for (int i = 4; i >= 1; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(row.adjusted(-i, -i + 3, i, i + 3), r + i, r + i);
            painter.fillPath(shadow, QColor(0, 0, 0, 10));
        }
        surface.addRoundedRect(row, r, r);
    } else {
        // Winding fill unites the overlapping shapes. In a first row 56 high, the rect over the
        // lower 28 squares the bottom corners while the top ones keep their radius of 8.
        surface.setFillRule(Qt::WindingFill);
        surface.addRoundedRect(row, (first || last) ? r : 0, (first || last) ? r : 0);
        if (!first) surface.addRect(row.adjusted(0, 0, 0, -row.height() / 2));
        if (!last) surface.addRect(row.adjusted(0, row.height() / 2, 0, 0));
    }
    painter.fillPath(surface.simplified(), theme.cardColor);
    if (focused) painter.fillPath(surface.simplified(), base::withOpacity(theme.colorScheme.secondary, 0.10));
}

// The left end is an absolute x, not an inset from the row. There is no test for the last or
// dragged row here, so the caller decides whether to draw.
void paintRowDivider(QPainter& painter, const QRectF& row, double dividerLeft) {
    painter.setPen(QPen(base::theme().dividerColor, 0.5));
    painter.drawLine(QPointF(dividerLeft, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
}

}  // namespace sort_page
