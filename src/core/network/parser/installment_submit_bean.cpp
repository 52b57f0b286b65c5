/*
 * Fills a bean from two members of the data map, read independently of each other.
 */
#include "core/network/parser/installment_submit_bean.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<InstallmentSubmitBean> InstallmentSubmitParser::parseFromJson(const Json& data) {
    const Json& map = parser_detail::dataMap(data);
    InstallmentSubmitBean bean;
    // An absent key leaves its field none; the bean is returned either way.
    if (has(map, "install")) bean.install = Installment::fromJson(member(map, "install"));
    if (has(map, "bills")) bean.bills = parseList<Bill>(member(map, "bills"), &Bill::fromJson, "bills");
    return bean;
}
