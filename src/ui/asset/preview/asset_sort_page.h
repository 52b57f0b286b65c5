#pragma once

#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "asset/asset_list_presenter_impl.h"

class AssetRowModel;
class QVBoxLayout;
class ReorderableListView;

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
class AssetSortPage : public QWidget {
    Q_OBJECT
public:
    AssetSortPage(int assetType, int subType, int status, bool asDialog, QWidget* parent = nullptr);
    ~AssetSortPage() override;
    // A dialog with a close button on desktop widths, else a page.
    static void start(QWidget* context, int assetType, int subType, int status);

    AssetSortPresenterImpl& presenter() { return *_presenter; }
    ReorderableListView* listView() const { return _list; }
    // The app bar's action: "none", "saving" or "save".
    QString actionState() const;

    void loadFromDB();
    QCoro::Task<> _saveOrders();
    QSize sizeHint() const override { return QSize(460, 560); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildAppBar();

    bool _asDialog;
    std::unique_ptr<AssetSortPresenterImpl> _presenter;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    ReorderableListView* _list = nullptr;
    AssetRowModel* _model = nullptr;
};
