/*
 * Converts one JSON list element to a 64-bit signed integer, choosing the range check by how the
 * number is stored.
 */
#include "core/network/parser/int_list_parser.h"

#include <cmath>
#include <limits>

#include "bean/json_utils.h"

using json_utils::JsonReadError;

std::optional<qint64> IntListParser::parseItem(const nlohmann::ordered_json& item) {
    if (item.is_null()) return std::nullopt;
    if (item.is_number_unsigned()) {
        const auto u = item.get<quint64>();
        // 9223372036854775807 still fits; 9223372036854775808 fails the test and drops to the
        // throw at the end.
        if (u <= quint64(std::numeric_limits<qint64>::max())) return qint64(u);
    } else if (item.is_number_integer()) {
        return item.get<qint64>();
    } else if (item.is_number_float()) {
        // Truncation comes before the range test: -2.9 becomes -2. NaN and infinities fail
        // isfinite and end in the throw.
        const double d = std::trunc(item.get<double>());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) return qint64(d);
    } else {
        throw JsonReadError(QStringLiteral("list"),
                            QStringLiteral("expected a number, got %1").arg(QString::fromLatin1(item.type_name())));
    }
    throw JsonReadError(QStringLiteral("list"), QStringLiteral("number out of the integer range"));
}
