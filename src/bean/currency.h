#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"

// A currency with its price in the rate table that conversions use.
class Currency : public IBean {
public:
    QString symbol;  // currency code, the key of the currency ("CNY")
    QString name;
    QString sign;    // printed sign
    int iscommon = 0;  // 1 selected as commonly used, -1 deselected
    int type = 0;      // the server's kind of currency, passed on unread
    double baseprice = 0;
    std::optional<qint64> pricetime;
    std::optional<QString> logo;

    // None for null and for an empty map; throws json_utils::JsonReadError
    // when "symbol", "name" or "sign" is missing or not a text.
    static std::optional<Currency> fromJson(const nlohmann::ordered_json& map);
    // Server form and row form are the same map.
    nlohmann::ordered_json toJson() const override;
    QString toString() const;

    void setSelected(bool selected);
};

class CurrencyListParser : public AbsListParser<Currency> {
public:
    std::optional<Currency> parseItem(const nlohmann::ordered_json& item) override;
};
