/*
 * Shows a BillListModel through a BillItemDelegate and turns taps into actions. Mouse releases and
 * the view's activated signal both end in tapRow, which decides by the kind of row what happens.
 * In shrink-wrap mode the view has no scrolling of its own and takes a fixed height that is worked
 * out again when rows are reset, inserted or removed.
 */
#include "ui/bill/list/bill_list_view.h"

#include <QMouseEvent>

#include "core/theme/theme_helper.h"
#include "ui/bill/bill_page_links.h"
#include "ui/bill/bill_preview_sheet.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/widget/zt_widget_support.h"

BillListView::BillListView(QWidget* parent)
    : QListView(parent), _model(new BillListModel(this)), _delegate(new BillItemDelegate(this, this)) {
    setModel(_model);
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setUniformItemSizes(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    connect(this, &QListView::activated, this, [this](const QModelIndex& index) { tapRow(index.row()); });
    connect(_model, &QAbstractItemModel::modelReset, this, [this] { updateShrinkHeight(); });
    connect(_model, &QAbstractItemModel::rowsInserted, this, [this] { updateShrinkHeight(); });
    connect(_model, &QAbstractItemModel::rowsRemoved, this, [this] { updateShrinkHeight(); });
}

void BillListView::setOnBillTap(std::function<void(const BillItemRow&)> onTap) { _onTap = std::move(onTap); }

void BillListView::setShrinkWrap(bool shrinkWrap) {
    _shrinkWrap = shrinkWrap;
    setVerticalScrollBarPolicy(shrinkWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    updateShrinkHeight();
}

void BillListView::updateShrinkHeight() {
    if (!_shrinkWrap) return;
    int h = 0;
    QStyleOptionViewItem option;
    // Rows differ in height, so the hints are added up: rows of 30, 60 and 60 give 150. An empty
    // list gives 0.
    for (int i = 0; i < _model->rowCount(); ++i) h += _delegate->sizeHint(option, _model->index(i)).height();
    setFixedHeight(h);
}

QSize BillListView::sizeHint() const {
    if (_shrinkWrap) return QSize(QListView::sizeHint().width(), height());
    return QListView::sizeHint();
}

// Headers run the group action and widget rows do nothing. For bills the check box comes before
// canClick, so a row that cannot be clicked can still be checked.
void BillListView::tapRow(int row, bool onCheckBox) {
    if (row < 0 || row >= _model->rowCount()) return;
    const BillListRow& r = _model->rowAt(row);
    if (r.isGroup()) {
        if (_model->onGroupClick()) _model->onGroupClick()(*r.group);
        return;
    }
    if (!r.bill) return;
    const BillItemRow item = _model->billRowAt(row);
    if (item.prefix == BillRowPrefix::CheckBox && onCheckBox) {
        // The pre-check callback can veto the change by returning false; without one the check
        // goes ahead.
        if (item.options.onPreCheckClicked && !item.options.onPreCheckClicked(item.bill)) return;
        item.options.onCheckClicked(item.bill);
        viewport()->update();
        return;
    }
    if (!item.options.canClick) return;
    if (_onTap) {
        _onTap(item);
        return;
    }
    if (item.opensPack) BillPageLinks::current().openBaoxiaoPack(this, item.bill);
    else openBillPreview(this, item.bill, true, item.options.editable);
}

void BillListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // The hit area is 8 pixels larger on each side, so a box 20 wide reacts over 36.
        const QRect box = BillItemDelegate::checkBoxRect(visualRect(index), _delegate->horizontalInset()).adjusted(-8, -8, 8, 8);
        tapRow(index.row(), box.contains(event->position().toPoint()));
        // The base handler is skipped, as it may emit activated on a single click in some styles
        // and the tap would then run twice.
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}
