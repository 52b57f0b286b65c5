#pragma once

#include <QString>
#include <QStyledItemDelegate>
#include <memory>

#include "asset/asset_list_presenter_impl.h"
#include "ui/widget/sort_page_base.h"

class AssetRowModel;

// A row of the asset sort page: icon, name, balance and the drag handle on
// one card.
class AssetSortRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The assets of one type (and status) in the order the user drags them
// into (or moves with Ctrl+Up / Ctrl+Down); Save sends the order to the
// server, stores it and closes the page; a refused order stays to try
// again.
class AssetSortPage : public SortPageBase {
    Q_OBJECT
public:
    AssetSortPage(int assetType, int subType, int status, bool asDialog, QWidget* parent = nullptr);
    ~AssetSortPage() override;
    // A dialog with a close button on desktop widths, else a page.
    static void start(QWidget* context, int assetType, int subType, int status);

    AssetSortPresenterImpl& presenter() { return *_presenter; }
    ReorderableListView* listView() const { return list(); }

    void loadFromDB();
    QSize sizeHint() const override { return QSize(460, 560); }

protected:
    QString title() const override;
    bool orderChanged() const override { return _presenter->changed(); }
    bool orderSaving() const override { return _presenter->saving(); }
    void moveRow(int from, int to) override { _presenter->move(from, to); }
    QCoro::Task<bool> saveOrder() override { return _presenter->save(); }

private:
    std::unique_ptr<AssetSortPresenterImpl> _presenter;
    AssetRowModel* _model = nullptr;
};
