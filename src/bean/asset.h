#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>

#include "bean/i_bean.h"
#include "bean/installment.h"
#include "core/network/parser/abs_list_parser.h"

class Asset;

// Credit-card data of an asset: statement and payment days, limit and the
// card whose limit it shares.
class CreditInfo : public IBean {
public:
    int statedate = -1;  // statement day of the month; below 1: not set
    // Payment day: "N" for the N-th day of the month, "Nd" for N days after
    // the statement day.
    std::optional<QString> payDate;
    std::optional<double> limit = -1.0;  // -1: not set
    int statein = 0;  // 1: bills on the statement day close with that statement
    std::optional<qint64> shareid;  // card whose limit this card shares

    // Filled by the asset totals and the editor; never written.
    // The main card of a shared limit, as it was when the total was taken.
    std::shared_ptr<const Asset> shareAsset;
    std::optional<double> shareMoney;

    // Throws json_utils::JsonReadError when a value has the wrong kind.
    static CreditInfo fromJson(const nlohmann::ordered_json& map);
    // "statedate", "paydate2", "limit", "statein", then "shareid" when set.
    nlohmann::ordered_json toJson() const override;

    // N of either payment-day form; 0 when it does not parse.
    static int getPayDateInt(const QString& payDate);
    static bool isLaterPayDate(const std::optional<QString>& payDate);
    static QString buildPayDate(int day, bool fixed);
    static QString getPayDateDisplay(const QString& payDate);
    // The next payment date at local midnight, or none when the payment day
    // (or, for a days-after payment day, the statement day) is not set.
    static std::optional<QDateTime> getNextPayDate(const std::optional<CreditInfo>& info);
    // Days from today to `date` (negative for a date that has passed).
    static int getNextPayDayCount(const QDateTime& date);
};

// The terms of a debt or loan.
class LoanInfo : public IBean {
public:
    std::optional<qint64> accountId;
    std::optional<QString> startdate;  // yyyy-MM-dd
    std::optional<QString> enddate;  // yyyy-MM-dd
    std::optional<QString> remark;
    std::optional<double> money;  // negative for a debt
    std::optional<double> totalpay;  // repaid or collected so far

    static LoanInfo fromJson(const nlohmann::ordered_json& map);
    // All six keys, none values as null.
    nlohmann::ordered_json toJson() const override;
};

// Extra data of an asset.
class AssetExtra : public IBean {
public:
    std::optional<double> initmoney;  // initial balance
    std::optional<QString> bank;  // name of the chosen bank
    std::optional<qint64> ftime;  // when a debt or loan was finished

    static AssetExtra fromJson(const nlohmann::ordered_json& map);
    // "initmoney" always, "bank" when set, "ftime" when set and above 0.
    nlohmann::ordered_json toJson() const override;
};

// An asset account of the user: cash or bank account, credit card, prepaid
// account, investment, debt or loan. Its JSON map is the server form and,
// with the sub-records as JSON text, the row of the local asset table.
class Asset : public IBean {
public:
    // Types.
    static constexpr int kTypeMoney = 1;
    static constexpr int kTypeCredit = 2;
    static constexpr int kTypeRecharge = 3;
    static constexpr int kTypeInvest = 4;
    static constexpr int kTypeDebtLoan = 5;
    // Sub-types the application itself acts on.
    static constexpr int kSTypeBank = 12;
    static constexpr int kSTypeCreditBank = 21;
    static constexpr int kSTypeCoin = 46;
    static constexpr int kSTypeDebt = 51;
    static constexpr int kSTypeLoan = 52;
    // Status codes.
    static constexpr int kStatusVisible = 0;
    static constexpr int kStatusFinished = 1;
    static constexpr int kStatusHidden = 2;

    qint64 assetId = -1;
    QString userid;
    QString name;
    std::optional<QString> icon;
    std::optional<QString> color;
    double money = 0;  // balance in the asset's currency
    int incount = 1;  // 1: counted in the asset list totals
    int type = kTypeMoney;
    int stype = kSTypeBank;
    std::optional<LoanInfo> loanInfo;
    std::optional<CreditInfo> creditInfo;
    qint64 createtime = 0;  // seconds since the epoch
    int status = kStatusVisible;
    std::optional<AssetExtra> extra;
    int sort = 0;  // order within its type
    std::optional<qint64> lastPayTime;  // last repayment of a card; -1 or none: none
    // Currency code; none means the user's base currency.
    std::optional<QString> currency;
    std::optional<QString> remark;
    // The installment plans running on a card (read from "installs", never
    // written): none when the key is absent, empty when it holds none.
    std::optional<QList<Installment>> installmentList;

    // Set on the last asset of each type group of a list; never written.
    bool isLastInGroup = false;

    Asset() = default;
    explicit Asset(QString userid);
    // Copying, moving and destroying an asset go through every member; they
    // are compiled once, in asset.cpp, not in every file that copies one.
    Asset(const Asset&);
    Asset(Asset&&) noexcept;
    Asset& operator=(const Asset&);
    Asset& operator=(Asset&&) noexcept;
    ~Asset() override;

    // None for null and for an empty map. Throws json_utils::JsonReadError
    // when one of "id", "userid", "name", "icon", "money", "incount" is
    // missing or a value has the wrong kind.
    static std::optional<Asset> fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const override;
    nlohmann::ordered_json toDbJson() const override;

    // Same id.
    bool operator==(const Asset& other) const { return assetId == other.assetId; }

    bool isVisible() const { return status == kStatusVisible; }
    bool isFinished() const { return status == kStatusFinished; }
    bool isDebtLoan() const { return type == kTypeDebtLoan; }
    bool isCommon() const { return type == kTypeMoney || type == kTypeRecharge || type == kTypeInvest; }
    bool isBaseCurrency() const;
    void addMoney(double x) { money += x; }
    // Shows a hidden asset and hides a shown one; debts and loans stay.
    void toggleVisible();
    // The balance of a debt (not above 0) or a loan (above 0); else 0.
    double getDebtLoanMoney() const;
    // Available credit: the (shared) limit plus the (shared) balance, or the
    // balance net of running installments; -1 as the limit when none is set.
    double getAvailable() const;
    // What running installment plans (counted, not finished) still hold.
    double getInstallMoney() const;
    // The balance net of getInstallMoney when plans are listed; else money.
    double getMoneyWithInstalment() const;

    // Whether a card counts as repaid for `month`: its last payment lies in
    // that month and before the payment date.
    static bool isHasPay(const QDateTime& payDate, qint64 lastPayTime, int month);
    // Comparators: negative puts a first.
    static int sortAssetByType(const Asset& a, const Asset& b);
    static int sortAssetByTypeAndVisible(const Asset& a, const Asset& b);
};

// The assets of a reply's data["list"].
class AssetListParser : public AbsListParser<Asset> {
public:
    std::optional<Asset> parseItem(const nlohmann::ordered_json& item) override;
};
