#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <functional>

#include "asset/records/asset_line_page_presenter_impl.h"

// The month rows of an asset line: the presenter's rows in the order shown.
class AssetSnapshotListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit AssetSnapshotListModel(const AssetLinePagePresenterImpl* presenter, QObject* parent = nullptr);

    // Takes the presenter's rows again.
    void reload();
    AssetSnapshotPtr snapAt(int row) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    bool adjusting() const;
    // Whether the row is the oldest month, which carries the tap hint.
    bool showsTapHint(int row) const;
    bool isLastRow(int row) const { return row == rowCount() - 1; }

private:
    const AssetLinePagePresenterImpl* _presenter;
    AssetLinePagePresenterImpl::SnapList _rows;
};

// One month row: the month (with "Real-time" on the current balance), the
// month's discrepancy and its balance (in the secondary colour when stored
// or edited; with an arrow in adjusting mode). A tap on the discrepancy
// opens the month's bills; a tap on the balance edits the month in
// adjusting mode, or explains the real-time row.
class AssetSnapshotItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { Date, Diff, Balance };
    static constexpr int kRowHeight = 52;
    static constexpr int kHintRowHeight = 66;

    struct Callbacks {
        std::function<void(const AssetSnapshotPtr&)> onEdit;
        std::function<void(const AssetSnapshotPtr&)> onDiffTap;
        std::function<void(const AssetSnapshotPtr&)> onRealtimeTap;
    };

    AssetSnapshotItemWidget(Callbacks callbacks, QObject* parent = nullptr);

    // The texts of a row.
    static QString dateText(const AssetSnapshot& snap);
    static QString diffText(const AssetSnapshot& snap);
    static QString balanceText(const AssetSnapshot& snap);
    // The bill type whose colour the discrepancy takes: 1 above 0, 0 below,
    // 20 at 0.
    static int diffBillType(const AssetSnapshot& snap);
    // The column at x in a row of that width.
    static Part partAt(int x, int width);
    // What a tap on that column does.
    void tap(const AssetSnapshotPtr& snap, Part part, bool adjusting) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    Callbacks _callbacks;
};
