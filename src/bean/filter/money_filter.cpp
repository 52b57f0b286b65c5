/*
 * Writes the range as text, with an unset side as -1.
 */
#include "bean/filter/money_filter.h"

#include "bean/json_utils.h"

QString MoneyFilter::getValue() const {
    return json_utils::numberText(min) + QLatin1Char(',') + json_utils::numberText(max);
}
