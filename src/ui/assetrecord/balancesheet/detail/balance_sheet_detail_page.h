#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>

#include "asset/records/balance_sheet_detail_presenter_impl.h"

class QListView;
class QPainter;
class QVariantAnimation;

// The rows of the detail page: the header card, the sheet's rows, the
// space at the end.
class BalanceSheetDetailModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { Header, Group, SubGroup, Asset, Bottom };
    explicit BalanceSheetDetailModel(const BalanceSheetDetailPresenterImpl* presenter, QObject* parent = nullptr);
    void reload();
    Kind kindAt(int row) const;
    // The sheet row of a list row (none for the header and the end).
    const BalanceSheetItemWrapper* itemAt(int row) const;
    const BalanceSheet* sheet() const;
    bool isLoading(int row) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const BalanceSheetDetailPresenterImpl* _presenter;
    BalanceSheetPtr _sheet;
};

// The header card: "Debt Ratio" with its formula, the ratio in per cent
// and its level.
class BalanceSheetHeaderWidget {
public:
    static constexpr int kHeight = 104;
    static void paint(QPainter* painter, const QRect& rect, const BalanceSheet& sheet, const QFont& font);
};

// A group's title with its total.
class BalanceSheetGroupWidget {
public:
    static constexpr int kHeight = 56;
    static double totalOf(int group, const BalanceSheet& sheet);
    static void paint(QPainter* painter, const QRect& rect, int group, const BalanceSheet& sheet, const QFont& font);
};

// A sub-group's name on a strip of the divider colour.
class BalanceSheetSubGroupWidget {
public:
    static constexpr int kHeight = 36;
    static void paint(QPainter* painter, const QRect& rect, int subType, const QFont& font);
};

// One asset: its name with the hidden and finished labels, its value (with
// "≈" and the base-currency value below for another currency) or a spinner
// while its month reloads, and a chevron.
class BalanceSheetAssetWidget {
public:
    static constexpr int kHeight = 60;
    static QString valueText(const AssetSnapshot& snap);
    // "≈" with the base-currency value, none for an asset in the base currency.
    static std::optional<QString> baseText(const AssetSnapshot& snap);
    static void paint(QPainter* painter, const QRect& rect, const BalanceSheetItemWrapper& item, bool loading,
                      int spinnerAngle, const QFont& font);
};

// Paints each row by its kind; a tap on the header opens the debt-ratio
// sheet, on an asset row its asset line.
class BalanceSheetDetailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BalanceSheetDetailDelegate(std::function<void(int row)> onTap, QObject* parent = nullptr);
    void setSpinnerAngle(int angle) { _angle = angle; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    std::function<void(int row)> _onTap;
    int _angle = 0;
};

// One month's balance sheet in full; it reloads its month when an asset's
// corrections change.
class BalanceSheetDetailPage : public QWidget {
    Q_OBJECT
public:
    BalanceSheetDetailPage(DateFilter month, BalanceSheetPtr sheet, QWidget* parent = nullptr);
    ~BalanceSheetDetailPage() override;

    // Opens the page of the sheet's month.
    static void start(QWidget* context, BalanceSheetPtr sheet);

    BalanceSheetDetailPresenterImpl& presenter() { return *_presenter; }
    BalanceSheetDetailModel* model() const { return _model; }
    QListView* list() const { return _list; }
    void _onTapRow(int row);
    void _onClickAsset(const AssetSnapshot& snap);

private:
    void _onChanged();

    std::unique_ptr<BalanceSheetDetailPresenterImpl> _presenter;
    BalanceSheetDetailModel* _model = nullptr;
    BalanceSheetDetailDelegate* _delegate = nullptr;
    QListView* _list = nullptr;
    QVariantAnimation* _spin = nullptr;
};
