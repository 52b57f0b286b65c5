#pragma once

#include <QAbstractListModel>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>

#include "asset/records/asset_trend_data_loader.h"

class QPainter;
class QWidget;

// The month sheets of the trend, newest first, one card each.
class BalanceSheetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setSheets(const QList<BalanceSheetPtr>& sheets);
    BalanceSheetPtr sheetAt(int row) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<BalanceSheetPtr> _sheets;
};

// The change badge: the change in per cent with one decimal and an arrow,
// in the income colour going up, else the spending colour, on a pale
// rounded ground of that colour.
class BalanceSheetChangeLabelWidget {
public:
    static QSize size(const QString& text, const QFont& font);
    static void paint(QPainter* painter, const QRect& rect, const QString& text, bool up, const QFont& font);
};

// "Real-time" with a help mark on the top-right corner of the current
// month's card; a tap explains where its figures come from.
class BalanceSheetRealTimeLabel {
public:
    static QSize size(const QFont& font);
    static void paint(QPainter* painter, const QRect& rect, const QFont& font);
    static void _showTips(QWidget* context);
};

// The card of one month: net assets with the change badge, the change
// against last month, the totals of both sides and the share bar.
class BalanceSheetWidgetContent {
public:
    static constexpr int kHeight = 170;
    static void paint(QPainter* painter, const QRect& rect, const BalanceSheet& sheet, const QFont& font);
    // Where the real-time label sits on a card of that place.
    static QRect realtimeRect(const QRect& card, const QFont& font);
};

// One timeline entry: the month's number in a circle, the connecting line
// (none above the first entry, none below the last) and the card beside it
// when the sheet has rows. A tap on the card opens the month's detail page;
// on its real-time label, the label's explanation.
class BalanceSheetWidgetStyle1 : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMarker = 32;
    struct Callbacks {
        std::function<void(const BalanceSheetPtr&)> onOpen;
        std::function<void()> onRealtimeTips;
    };
    explicit BalanceSheetWidgetStyle1(Callbacks callbacks, QObject* parent = nullptr);

    // The card's place in an entry.
    static QRect cardRect(const QRect& entry, bool first);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A tap at the point of the entry.
    void tap(const BalanceSheetPtr& sheet, const QRect& entry, bool first, const QPoint& at, const QFont& font) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    Callbacks _callbacks;
};
