/*
 * Reads saving plans from JSON, writes them back, and derives their colour, total, progress and
 * date range. The mode is read first because it picks the rule class that parses the rule map. A
 * plan without a known mode or a rule is dropped as none, while bad values elsewhere throw. The
 * total and the colour are kept after they are first worked out, so the rule and the colour text
 * should be set before those getters are called.
 */
#include "bean/saving_plan.h"

#include <algorithm>

#include "bean/json_utils.h"
#include "utils/date_utils.h"

using namespace json_utils;

namespace {

// Builds the concrete rule and returns it as a pointer to the const base, so copies of a plan
// share one rule that none of them can change through it.
template <typename Rule>
std::shared_ptr<const DepositRule> make(const Json& map) {
    return std::make_shared<const Rule>(Rule::fromJson(map));
}

}  // namespace

std::shared_ptr<const DepositRule> SavingPlan::parseDepositRule(SavingsMode mode, const Json& map) {
    if (map.is_null()) return nullptr;
    switch (mode) {
    case SavingsMode::fixedAmount:
        return make<FixedAmountDepositRule>(map);
    case SavingsMode::fixedAmount36:
        return make<Month36DepositRule>(map);
    case SavingsMode::fixedAmount12:
        return make<Month12DepositRule>(map);
    case SavingsMode::daily365:
        return make<DepositRule365Daily>(map);
    case SavingsMode::weekly52:
        return make<DepositRule52Week>(map);
    case SavingsMode::reverseWeekly52:
        return make<DepositRule52WeekReverse>(map);
    case SavingsMode::random:
        return make<RandomDepositRule>(map);
    case SavingsMode::custom:
        return make<CustomDepositRule>(map);
    }
    // Reached only by a value outside the enumerators, as each of them has a case above. A new
    // mode needs its own case, or its plans are dropped for having no rule.
    return nullptr;
}

std::optional<SavingPlan> SavingPlan::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "saving plan");
    const Json& modeName = member(map, "mode");
    // This comes before the required fields are read, so a plan of an unknown mode gives none even
    // when its name is missing, where a known mode would throw.
    if (!modeName.is_string()) return std::nullopt;
    const auto mode = savingsModeByName(QString::fromStdString(modeName.get_ref<const std::string&>()));
    if (!mode) return std::nullopt;

    SavingPlan p;
    p.mode = *mode;
    try {
        const std::optional<Json> ruleMap = string_to_map(member(map, "rule"));
        if (ruleMap) p.rule = parseDepositRule(*mode, *ruleMap);
    } catch (const JsonReadError& e) {
        // Rethrown under "rule", with the inner message kept as the detail, so the error shows
        // which nested map the bad key sits in.
        throw JsonReadError(QStringLiteral("rule"), QString::fromUtf8(e.what()));
    }
    if (!p.rule) return std::nullopt;

    if (has(map, "transactions")) {
        const Json& list = member(map, "transactions");
        if (!list.is_null() && !list.is_array()) {
            throw JsonReadError(QStringLiteral("transactions"),
                                QStringLiteral("expected a list, got %1").arg(QString::fromLatin1(list.type_name())));
        }
        // Iterating a JSON null visits nothing, so a null list needs no case of its own. A null
        // deposit is skipped, but a malformed one throws and ends the read of the plan.
        for (const Json& item : list) {
            if (auto t = SavingTransaction::fromJson(item)) p.transactions.append(std::move(*t));
        }
    }
    p.planid = optText(map, "planid").value_or(QString());
    p.userid = optText(map, "userid").value_or(QString());
    p.icon = optText(map, "icon");
    p.name = requireText(map, "name");
    p.color = optText(map, "color");
    p.remark = optText(map, "remark");
    p.createtime = requireInt(map, "createtime");
    p.updateTime = intOr(map, "updatetime", 0);
    p.sort = int32Or(map, "sort", 0);
    p.currency = optText(map, "currency");
    p.status = int32Or(map, "status", 1);
    return p;
}

Json SavingPlan::_convert2Json(bool forDb) const {
    Json j = Json::object();
    j["planid"] = fromQString(planid);
    j["userid"] = fromQString(userid);
    j["name"] = fromQString(name);
    j["mode"] = fromQString(savingsModeName(mode));
    const Json ruleJson = rule ? rule->toJson() : Json();
    // A plan without a rule gets the text "null" in its row form and a JSON null in the other.
    j["rule"] = forDb ? Json(ruleJson.dump()) : ruleJson;
    j["currency"] = nullable(currency);
    j["remark"] = nullable(remark);
    j["icon"] = nullable(icon);
    j["color"] = nullable(color);
    j["status"] = status;
    j["createtime"] = createtime;
    j["updatetime"] = updateTime;
    j["sort"] = sort;
    return j;
}

Json SavingPlan::toJson() const { return _convert2Json(false); }

Json SavingPlan::toDbJson() const { return _convert2Json(true); }

std::optional<QColor> SavingPlan::getPlanColor() {
    if (_planColor) return _planColor;
    if (!color || color->isEmpty()) return std::nullopt;
    // Six digits get an opaque alpha in front: "3366CC" becomes "FF3366CC" and is read as
    // 0xFF3366CC.
    if (color->size() == 6) color = QStringLiteral("FF") + *color;
    bool ok = false;
    const uint argb = color->toUInt(&ok, 16);
    // The length test refuses texts such as "FFF", which parse as hexadecimal but are no full
    // colour. A failure is not remembered, so the next call parses again.
    if (!ok || color->size() != 8) return std::nullopt;
    _planColor = QColor::fromRgba(argb);
    return _planColor;
}

double SavingPlan::getTotalAmount() const {
    // The first call fixes the result, even the 0 stored when there is no rule yet.
    if (!_totalAmount) _totalAmount = rule ? rule->calculateTotalAmount().value_or(0.0) : 0.0;
    return *_totalAmount;
}

double SavingPlan::getProgress(bool to100) const {
    const double total = getTotalAmount();
    // The negated test also catches a NaN total, for which every comparison is false, and keeps
    // the division below from a zero divisor.
    if (!(total > 0)) return 0;
    const double cap = to100 ? 100.0 : 1.0;
    // With 250 saved of 1000 this gives 25 or 0.25; with 1200 saved it stops at 100 or 1.
    return std::min(cap, savedAmount / total * cap);
}

std::optional<QString> SavingPlan::getDateRange() const {
    // 0 stands for an unset time on either side, so only times above 0 are shown.
    const qint64 a = rule ? rule->startTime() : 0;
    const qint64 b = rule ? rule->endTime().value_or(0) : 0;
    if (a > 0 && b > 0) return date_utils::time2Date(a) + QLatin1Char('~') + date_utils::time2Date(b);
    if (a > 0) return date_utils::time2Date(a);
    if (b > 0) return date_utils::time2Date(b);
    return std::nullopt;
}

std::optional<SavingPlan> SavingPlanParser::parseFromJson(const Json& data) {
    return SavingPlan::fromJson(parser_detail::dataMap(data));
}

std::optional<SavingPlan> SavingPlanListParser::parseItem(const Json& item) { return SavingPlan::fromJson(item); }
