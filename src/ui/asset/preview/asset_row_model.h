#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <optional>
#include <utility>

#include "bean/asset.h"

class ListRowWidgets;

// One painted line of an asset list: a group header, an asset, the
// "No Account" choice, the block shown when there is no asset at all, or
// the credit-card group's installment line, or a row that holds a widget of
// the page (a card at the head of the list, an entry inside a group).
struct AssetRow {
    enum class Kind { Header, Asset, None, Empty, Installment, Widget };
    Kind kind = Kind::Asset;
    int type = -1;               // header: the asset type
    std::optional<Asset> asset;  // asset rows
    bool expanded = true;        // header: the group is open
    QString trailing;            // header: the group's sum ("" while converting);
                                 // installment: the amount owed on plans
    bool multiple = false;       // asset rows: a check box is shown
    bool checked = false;
    bool showHideLabel = true;   // the "Hidden" label on assets not shown
    bool lastInGroup = false;
};

// The rows of an asset list, for one list view.
class AssetRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setRows(QList<AssetRow> rows);
    const AssetRow* rowAt(int row) const;
    const QList<AssetRow>& rows() const { return _rows; }
    // One row to another place (the sort page's drag).
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;
    // Repaints one row (a check box changed).
    void setChecked(int row, bool checked);

private:
    QList<AssetRow> _rows;
};

// Paints AssetRowModel rows: headers with the type name, the group's sum
// and a fold arrow; assets with icon, name, labels and balance (cards with
// the available credit and the payment day). In card mode each group is a
// card of its own: the header rounds its top (all corners while folded),
// the group's last row its bottom, and a gap parts the groups.
class AssetRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGroupGap = 12;

    explicit AssetRowDelegate(QObject* parent = nullptr, bool cards = false) : QStyledItemDelegate(parent), _cards(cards) {}
    // Where the widget rows take their heights from.
    void setWidgetRows(const ListRowWidgets* widgets) { _widgets = widgets; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The texts a row shows (tests and the accessible names read them).
    static QString balanceText(const Asset& asset);
    static QStringList labelsOf(const Asset& asset, bool showHideLabel);
    static QString creditLine(const Asset& asset);
    // The asset's picture in `box`, or a tinted disc with the initial when
    // it has none.
    static void paintIcon(QPainter& painter, const QRectF& box, const QString& icon, const QString& initial,
                          const QStyleOptionViewItem& option);
    // The corners a row of the card rounds: top, bottom.
    static std::pair<bool, bool> roundedCorners(const AssetRow& row);

private:
    bool _cards = false;
    const ListRowWidgets* _widgets = nullptr;
};
