#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>

#include "ui/bill/list/bill_item_delegate.h"

class BillListModel;
class RangeBillListBase;

// The rows of the search page's one list: the keyword box, the summary,
// then the month headers and bills of the result. The first two rows carry
// the page's own widgets; the others are painted. A new result replaces
// only the painted rows, so the keyword box keeps its focus and text.
class SearchResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kHeadRows = 2;
    static constexpr int kKeywordRow = 0;
    static constexpr int kSummaryRow = 1;

    explicit SearchResultModel(QObject* parent = nullptr);

    void setResult(const RangeBillListBase& list);
    BillListModel* bills() const { return _bills; }
    // The bill model's index of a row below the head rows.
    QModelIndex billIndex(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    BillListModel* _bills;
};

// Paints the result rows as the bill lists do (a row that is neither a
// header nor a bill as a red "Data error" strip) and sizes the two head
// rows to their widgets.
class SearchResultDelegate : public BillItemDelegate {
    Q_OBJECT
public:
    static constexpr int kErrorRowHeight = 36;
    explicit SearchResultDelegate(QListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<QListView> _list;
};

// The list view: a tap, Enter or Return on a bill opens its preview sheet
// (a combined reimbursement its pack page).
class SearchResultListView : public QListView {
    Q_OBJECT
public:
    explicit SearchResultListView(QWidget* parent = nullptr);
    SearchResultModel* resultModel() const { return _model; }
    void tapRow(int row);
    // The head rows' heights changed.
    void headRowsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SearchResultModel* _model;
    SearchResultDelegate* _delegate;
};
