#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/currency_values.h"
#include "bean/tag.h"
#include "billentry/v_notifier.h"

// The chosen asset per bill type. Spending and reimbursable spending share
// one entry (key 0), transfer and repayment share the transfer-out asset
// (key 2). Every change publishes a fresh copy of the map.
class ChooseAssetNotifier : public VNotifier<QMap<int, std::optional<Asset>>> {
public:
    static int keyOf(int billType);
    std::optional<Asset> get(int billType) const;
    void change(int billType, const std::optional<Asset>& asset);
};

// The chosen category per book and category type ("12_0"), remembered for
// as long as the entry page lives.
class ChooseCategoryNotifier : public VNotifier<QHash<QString, Category>> {
public:
    static QString _key(qint64 bookId, int type);
    std::optional<Category> get(qint64 bookId, int type) const;
    // False for none and when the same category is already chosen under its
    // key; otherwise the choice is stored (listeners told) and true.
    bool select(const std::optional<Category>& category);
};

// The currency conversion of the bill being entered.
class CurrencyNotifier : public VNotifier<std::optional<CurrencyValues>> {
public:
    // Stores a copy of the values and tells the listeners.
    void refresh(const std::optional<CurrencyValues>& values) { update(CurrencyValues::copy(values ? &*values : nullptr), true); }
};

// One attachment of the form: only its storage key is kept by the page.
struct BillImageItem {
    QString key;
    bool operator==(const BillImageItem&) const = default;
};

// The state of one bill entry form. The page owns exactly one; every cell
// starts from its initial value when the page opens and dies with the page.
struct BillEntryState {
    VNotifier<int> billType{0};
    VNotifier<QString> money{QStringLiteral("0")};
    VNotifier<QString> feeValue{QStringLiteral("0")};
    VNotifier<QString> couponValue{QStringLiteral("0")};
    VNotifier<bool> feeCheck{false};
    VNotifier<bool> couponCheck{false};
    VNotifier<QList<Tag>> billTags;
    ChooseAssetNotifier outAsset;
    VNotifier<std::optional<Asset>> inAsset;
    VNotifier<std::optional<Book>> selectBook;
    CurrencyNotifier currencyValues;
    VNotifier<QDateTime> date;          // the bill time
    VNotifier<bool> imageCheck{false};  // the image panel is open
    VNotifier<int> billFlag{0};
    VNotifier<QString> remark;
    ChooseCategoryNotifier chooseCategory;
};
