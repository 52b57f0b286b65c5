#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"
#include "core/network/parser/abs_parser.h"

// One card or account book of the user's card list. Its JSON map is also
// the row of the local card table.
class Card : public IBean {
public:
    // Kinds.
    static constexpr int kTypeNormal = 0;
    static constexpr int kTypeCredit = 1;
    static constexpr int kTypeBankBook = 2;
    static constexpr int kTypeBond = 3;
    static constexpr int kTypeOther = 4;

    qint64 id = 0;
    QString userid;
    int type = kTypeNormal;
    std::optional<QString> cardno;
    std::optional<QString> bank;
    std::optional<QString> owner;
    std::optional<QString> remark;
    std::optional<qint64> createtime;  // seconds since the epoch
    std::optional<int> sort = 0;

    Card() = default;
    Card(std::optional<QString> bank, std::optional<QString> cardno, qint64 id, std::optional<QString> owner,
         std::optional<QString> remark, int type, QString userid, std::optional<qint64> createtime = std::nullopt,
         std::optional<int> sort = 0);

    // None for null and for a map without the key "id". "id" may be a number
    // or the text of one (anything else reads as 0); throws
    // json_utils::JsonReadError when another value has the wrong kind.
    static std::optional<Card> fromJson(const nlohmann::ordered_json& map);
    // Every key, none values as null.
    nlohmann::ordered_json toJson() const override;

    // The display name of a kind; unknown kinds and none are "others".
    static QString getCardName(std::optional<int> type);
};

// The card of a reply's data; none when there is none.
class CardParser : public AbsParser<Card> {
public:
    std::optional<Card> parseFromJson(const nlohmann::ordered_json& data) override;
};

class CardListParser : public AbsListParser<Card> {
public:
    std::optional<Card> parseItem(const nlohmann::ordered_json& item) override;
};
