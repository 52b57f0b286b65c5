#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bean/bill_extra.h"
#include "bean/boxed_optional.h"
#include "bean/category.h"
#include "bean/currency_extra.h"
#include "bean/i_bean.h"
#include "bean/shared_optional.h"
#include "bean/tag.h"

class Asset;

// One bill: one movement of money. Its JSON map is both the server form and,
// with three differences (no category, extra data and images as JSON text),
// the row of the local bill table.
//
// Besides the stored fields a bill carries runtime companions that loaders
// fill in; they are never written to any JSON form.
class Bill : public IBean {
public:
    // Type codes.
    static constexpr int kTypeSpend = 0;
    static constexpr int kTypeIncome = 1;
    static constexpr int kTypeTransfer = 2;
    static constexpr int kTypeCreditRepay = 3;
    static constexpr int kTypeDebtReceive = 4;   // money lent comes back
    static constexpr int kTypeBaoxiao = 5;       // reimbursable spending
    static constexpr int kTypeDebtBorrow = 6;
    static constexpr int kTypeDebtLend = 7;
    static constexpr int kTypeDebtRepay = 9;     // repaying a borrowing
    static constexpr int kTypeInterestPaid = 10;
    static constexpr int kTypeInterestReceived = 11;
    static constexpr int kTypeRefund = 20;
    static constexpr int kTypeBaoxiaoed = 21;    // reimbursement received
    static constexpr int kTypeBaoxiaoPack = 22;  // combined reimbursement, runtime only
    static constexpr int kTypeAll = -2;          // all types, for filters

    // Sync states.
    static constexpr int kStatusDeleted = 0;
    static constexpr int kStatusSynced = 1;
    static constexpr int kStatusChanged = 2;

    // Platforms of generated bills.
    static constexpr int kPlatformRepeatTask = 120;
    static constexpr int kPlatformInstallment = 121;

    // --- stored fields (the JSON map's order is toJson's) -------------------
    // The fields a bill list reads for every bill come first (the images
    // for their count, and the runtime companion isLastInGroup, which it
    // writes), so that they share the first two cache lines of the bill: a
    // list's bills are read in passes over all of them.
    qint64 id = -1;
    qint64 time = 0;  // seconds since the epoch
    qint64 packId = -1;
    int type = kTypeSpend;
    int status = kStatusChanged;
    double money = 0;
    qint64 assetid = -1;
    qint64 fromid = -1;
    qint64 targetid = -1;
    // On the heap (see BoxedOptional): most bills have none, and a list's
    // bills stay a third smaller without it inline.
    BoxedOptional<BillExtra> extra;
    std::optional<QStringList> images;  // its count goes into every sum
    // Shared between the bills of a list (see SharedOptional): read it like
    // an optional, change it through category.edit() or by assigning.
    SharedOptional<Category> category;
    bool isLastInGroup = false;  // runtime companion
    int platform = 0;
    std::optional<qint64> cateid;
    qint64 bookId = -1;  // -1 is the local default book
    std::optional<QList<Tag>> tagList;  // runtime companion
    QString userid;
    std::optional<QString> remark;
    qint64 createtime = 0;
    qint64 updatetime = 0;
    std::optional<QString> descinfo;
    std::optional<QString> fromact;
    std::optional<QString> targetact;
    std::optional<QString> userName;
    std::optional<QString> bookName;

    // --- runtime companions -----------------------------------------------
    // (besides isLastInGroup and tagList above)
    SharedOptional<Category> parentCategory;
    // On the heap, as the extra data: few bills have sub-bills.
    BoxedOptional<QList<Bill>> packBills;    // of a combined reimbursement
    BoxedOptional<QList<Bill>> refundBills;  // refund bills (type 20)
    BoxedOptional<QList<Bill>> baoxiaoBills; // reimbursements received (type 21)

    Bill() = default;
    // Copying, moving and destroying a bill go through every member; they
    // are compiled once, in bill.cpp, not in every file that copies one.
    Bill(const Bill&);
    Bill(Bill&&) noexcept;
    Bill& operator=(const Bill&);
    Bill& operator=(Bill&&) noexcept;
    ~Bill() override;

    // Reads either JSON form; none for null. Throws json_utils::JsonReadError
    // when a required key is missing or has the wrong kind, when "bookid" is
    // a text that is not a decimal integer, or when nested data is broken.
    static std::optional<Bill> fromJson(const nlohmann::ordered_json& map);
    // The members of a bill's map in their order, each a plain value (no
    // list, no map), as a reader of a text gathers them.
    using PlainMembers = std::vector<std::pair<std::string, nlohmann::ordered_json>>;
    // What fromJson gives for the map of these members, read without
    // building the map; none where this reading is not sure to give what
    // fromJson gives (a key given twice, a required one missing, a value of
    // another kind than the usual, extra data, a category or images given),
    // and fromJson of the map is then what reads them.
    static std::optional<Bill> fromPlainMembers(const PlainMembers& members);
    nlohmann::ordered_json toJson() const override;
    nlohmann::ordered_json toDbJson() const override;
    QString toString() const;

    // A new bill to be saved: a fresh id, status changed, made and updated now.
    static Bill newInstance(const QString& userid, int type, const std::optional<QString>& remark,
                            double money, qint64 time, const std::optional<QStringList>& images);

    // --- queries ----------------------------------------------------------
    bool hasImages() const;
    bool isBaoXiao() const { return type == kTypeBaoxiao; }
    bool canRefund() const { return type == kTypeSpend || type == kTypeBaoxiao; }
    bool canCopy() const;
    bool isAllIncome() const { return type == kTypeIncome || type == kTypeInterestReceived; }
    bool isAllSpend() const { return type == kTypeSpend || type == kTypeInterestPaid; }
    bool isNotCount() const;
    bool isNotBudget() const;
    bool hasRefunded() const;
    bool hasBaoxiaoedOld() const;
    bool hasBaoxiaoEdV2() const;
    bool hasBaoxiaoedCompat() const { return hasBaoxiaoedOld() || hasBaoxiaoEdV2(); }
    qint64 getBaoxiaoAssetIdOld() const { return hasBaoxiaoedOld() ? targetid : -1; }
    // The id is one of this bill's refund or reimbursement sub-bills.
    bool isSubBill(qint64 billId) const;
    // The debt or loan asset, and the money account, of a debt type; -1 else.
    qint64 getDebtAboutAssetId() const;
    qint64 getDebtCurrentAssetId() const;
    std::optional<CurrencyExtra> getCurrencyExtra() const;

    QString getTitle(bool withCategory = true) const;
    static QString getBillTitle(int type, const Category* category = nullptr, int packCount = -1,
                                bool withCategory = true);

    // True when someone is logged in and the bill belongs to another user.
    static bool isOtherUserBill(const Bill* bill);

    // --- amounts ----------------------------------------------------------
    // The value of the currency data in the named currency (none: the base
    // currency): source, target or base value, whichever symbol matches first.
    static std::optional<double> getValueFromCurrency(const std::optional<QString>& currency,
                                                      const CurrencyExtra* data);
    double getMoneyInBase(const std::optional<QString>& currency = std::nullopt) const;
    static double getSubBillsMoneyStat(std::span<const Bill> bills, const std::optional<QString>& currency);
    double getTotalRefundMoney() const;
    double getTotalRefundMoneyStat(const std::optional<QString>& currency = std::nullopt) const;
    double getBaoXiaoedMoneyCompat() const;
    double getBaoXiaoedMoneyStat(const std::optional<QString>& currency) const;
    // The amount left after refunds and reimbursements, in the source currency.
    double getRealMoney() const;
    // The source value of the currency data, else money plus the fee or coupon.
    double getBillTotalMoney() const;

    // --- changes ----------------------------------------------------------
    void setCurrencyExtra(const std::optional<CurrencyExtra>& currency);
    void setTagList(const QList<Tag>& tags);
    void setTransfer(const Asset& from, const Asset& target);
    void setAsset(const Asset* asset);
    void setFeeOrCoupon(double value);
    void setFlag(int flag);
    void setDebtAboutAsset(const Asset* asset);
    void setDebtCurrentAsset(const Asset* asset);
    void markUnBaoxiao();
    // Adds a reimbursement-received bill to this combined reimbursement.
    void addPackBill(const Bill& bill);

    // --- ordering (in place) ----------------------------------------------
    static void sortByTime(std::span<Bill> bills, bool desc = true);
    static void sortByMoney(std::span<Bill> bills);
    static void sortBySourceBillTimeDesc(std::span<Bill> bills);

    // --- images -----------------------------------------------------------
    // The base address of the bill-image host, ending in "/". Start-up sets
    // it from the host settings; setting an empty text restores the default.
    static QString billImageHost();
    static void setBillImageHost(const QString& host);
    static std::optional<QString> getImageUrls(const std::optional<QString>& key, bool smallImage);

    // Bills are equal when their ids are.
    bool operator==(const Bill& other) const { return id == other.id; }

private:
    BillExtra& _ensureExtra();
};

size_t qHash(const Bill& bill, size_t seed = 0);

// A bill holds no pointer into itself (its members are values, Qt's shared
// containers and heap boxes), so a list of bills grows by moving its memory
// instead of moving every bill one by one.
Q_DECLARE_TYPEINFO(Bill, Q_RELOCATABLE_TYPE);
