/*
 * Moves long-lived widgets between a hidden keeper and holders that the view shows as index
 * widgets. The view deletes its holders with their children when the model resets, so stash() has
 * to run before the reset and place() after it. Size and visibility events, theme changes and new
 * placements all lead to relayoutSoon(), which gathers them into one deferred layout and then sets
 * the theme again if it is marked dirty.
 */
#include "ui/widget/list_row_widgets.h"

#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Hidden by its owner (a widget merely not shown yet is not).
bool listRowHidden(const QWidget* widget) {
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
}

}  // namespace

ListRowWidgets::ListRowWidgets(QAbstractItemView* view) : QObject(view), _view(view), _keeper(new QWidget(view)) {
    _keeper->setObjectName(QStringLiteral("ListRowWidgetsKeeper"));
    _keeper->hide();
    // The view's style sheet polishes the rows again after a change of
    // theme, after their own colours were set: they are set once more then.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        _themeDirty = true;
        relayoutSoon();
    });
}

void ListRowWidgets::stash() {
    for (const Placed& placed : _rows) {
        QWidget* widget = placed.widget;
        if (!widget) continue;
        // Read before the move, because setParent() hides the widget. The show() below displays
        // nothing under the hidden keeper, but it keeps the widget from counting as hidden by its
        // owner at the next placement.
        const bool hidden = listRowHidden(widget);
        widget->setParent(_keeper);
        if (!hidden) widget->show();
    }
    _rows.clear();
}

void ListRowWidgets::place(const QList<Row>& rows) {
    // Empties the old rows first, so a widget named again is out of its former holder before it
    // gets a new one.
    stash();
    if (!_view || !_view->model()) return;
    for (const Row& entry : rows) {
        const int row = entry.row;
        QWidget* widget = entry.widget;
        // Entries outside the model are skipped and stay where they are.
        if (!widget || row < 0 || row >= _view->model()->rowCount()) continue;
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("ListRowHolder"));
        holder->setAttribute(Qt::WA_NoSystemBackground);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, entry.gapAbove, 0, entry.gapBelow);
        const bool hidden = listRowHidden(widget);
        layout->addWidget(widget);
        widget->setVisible(!hidden);
        widget->removeEventFilter(this);
        widget->installEventFilter(this);
        _view->setIndexWidget(_view->model()->index(row, 0), holder);
        _rows.append({row, widget, entry.gapAbove, entry.gapBelow});
    }
    // Polished anew where they show now, the rows have an older palette
    // back: their colours are set again once they are laid out.
    _themeDirty = true;
    relayoutSoon();
}

QWidget* ListRowWidgets::widgetAt(int row) const {
    for (const Placed& placed : _rows)
        if (placed.row == row) return placed.widget;
    return nullptr;
}

// Gaps of 8 and 4 around a widget with minimum height 40 and hint 56 give 68. For a hidden widget
// the gaps are dropped too.
int ListRowWidgets::heightOf(int row) const {
    for (const Placed& placed : _rows) {
        if (placed.row != row) continue;
        QWidget* widget = placed.widget;
        if (!widget || listRowHidden(widget) || !_view) return 0;
        const int width = _view->viewport()->width();
        return placed.gapAbove + placed.gapBelow +
               std::max(widget->minimumHeight(),
                        widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height());
    }
    return -1;
}

bool ListRowWidgets::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        relayoutSoon();
        break;
    default:
        break;
    }
    // The event is only observed; the widget still receives it.
    return QObject::eventFilter(watched, event);
}

void ListRowWidgets::relayoutSoon() {
    if (_relayoutPending || !_view) return;
    _relayoutPending = true;
    QPointer<ListRowWidgets> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the layout, so a request raised while it runs queues another pass and is
        // not lost.
        self->_relayoutPending = false;
        if (self->_view) self->_view->doItemsLayout();
        if (!self->_themeDirty) return;
        // The colours come after doItemsLayout(), since the rows are polished as they are shown.
        self->_themeDirty = false;
        for (const Placed& placed : self->_rows)
            if (placed.widget) base::reapplyTheme(placed.widget);
    });
}
