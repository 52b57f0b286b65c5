#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "bean/category.h"
#include "bean/i_bean.h"
#include "bean/tag.h"
#include "core/network/parser/abs_list_parser.h"

// The bill template and settings of an installment plan.
class InstallmentData {
public:
    // Fee spreading codes.
    static inline const QString kFeeTypeAverage = QStringLiteral("ave");
    static inline const QString kFeeTypeFirst = QStringLiteral("first");
    static inline const QString kFeeTypeLast = QStringLiteral("last");
    // Remainder split codes.
    static inline const QString kLeftAveFirst = QStringLiteral("first");
    static inline const QString kLeftAveLast = QStringLiteral("last");
    static inline const QString kLeftRoundFirst = QStringLiteral("rndf");
    static inline const QString kLeftRoundLast = QStringLiteral("rnd");
    static inline const QString kLeftIntFirst = QStringLiteral("intf");
    static inline const QString kLeftIntLast = QStringLiteral("intl");

    std::optional<qint64> cateid;
    std::optional<QString> remark;
    std::optional<QStringList> images;
    std::optional<QString> feetype;
    std::optional<QString> lefttype;
    std::optional<Category> category;
    std::optional<QString> asset;  // display text of the plan's asset
    int billflag = 0;
    std::optional<int> feeincount;  // 1: the interest still due counts with the principal
    std::optional<qint64> prepay;   // seconds; 1 or more: paid off early
    std::optional<QStringList> tags;

    // Loaded for display from `tags`; never written.
    QList<Tag> tagList;

    // None for null; throws json_utils::JsonReadError on a value of the wrong
    // kind.
    static std::optional<InstallmentData> fromJson(const nlohmann::ordered_json& map);
    // Every key, none values as null; "category" as JSON text ("null" without one).
    nlohmann::ordered_json toJson() const;

    void setIsFeeInCount(bool inCount);
};

// An installment plan on a credit card.
class Installment : public IBean {
public:
    static constexpr int kStatusRunning = 1;
    static constexpr int kStatusDone = -1;
    static constexpr int kStatusError = -3;

    std::optional<qint64> dataId;
    std::optional<QString> name;
    std::optional<QString> userid;
    std::optional<qint64> assetid;
    std::optional<int> type = 1;
    std::optional<qint64> startInSec = 0;
    std::optional<qint64> updateInSec = 0;
    std::optional<qint64> createInSec = 0;
    std::optional<int> totalCount = 0;
    std::optional<int> count = 0;
    double totalMoney = 0;
    double totalFee = 0;
    double money = 0;  // principal still due
    double fee = 0;    // interest still due
    int status = kStatusRunning;
    std::optional<qint64> packId;
    std::optional<int> inCount = 1;
    std::optional<InstallmentData> data;

    Installment() = default;

    // None for null; throws json_utils::JsonReadError on a value of the wrong
    // kind (a missing "status" included). Amounts are read leniently. Keys
    // that are absent read as none, whatever the defaults above.
    static std::optional<Installment> fromJson(const nlohmann::ordered_json& map);
    // "data" as a nested map.
    nlohmann::ordered_json toJson() const override;
    // "data" as JSON text ("null" without data).
    nlohmann::ordered_json toDbJson() const override;

    // A plan for the installment form: the defaults above with data that
    // spreads the fee evenly and puts the remainder in the first period.
    static Installment newInstance();

    // What still due counts against the card: 0 unless incount is 1; the
    // principal, plus the interest when that counts too.
    double getMoneyWithFee() const;
    bool isFeeInCount() const;

private:
    nlohmann::ordered_json _toJson(bool dataAsText) const;
};

class InstallmentListParser : public AbsListParser<Installment> {
public:
    std::optional<Installment> parseItem(const nlohmann::ordered_json& item) override;
};
