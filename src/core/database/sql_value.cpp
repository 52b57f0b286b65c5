/*
 * Maps JSON values to typed statement values by the JSON type alone, so a number held as a string
 * stays text, and renders values and argument lists as readable text.
 */
#include "core/database/sql_value.h"

#include <QStringList>

// The type is set whatever the bytes hold, so an empty array gives an empty blob, not a null.
SqlValue SqlValue::blob(const QByteArray& bytes) {
    SqlValue value;
    value._type = Type::Blob;
    value._bytes = bytes;
    return value;
}

SqlValue SqlValue::fromJson(const nlohmann::ordered_json& value) {
    using V = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case V::null:
    case V::discarded:
        return {};
    case V::boolean:
        return SqlValue(value.get<bool>() ? 1 : 0);
    case V::number_integer:
        return SqlValue(value.get<qint64>());
    case V::number_unsigned: {
        // The JSON parser yields non-negative integers as unsigned, so 5 comes this way and ends
        // as an integer; 9223372036854775808, one past the signed maximum, becomes a real instead
        // of wrapping negative.
        const auto u = value.get<std::uint64_t>();
        // Beyond the 64-bit signed range a value cannot be stored exactly.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return SqlValue(static_cast<double>(u));
        return SqlValue(static_cast<qint64>(u));
    }
    case V::number_float:
        return SqlValue(value.get<double>());
    case V::string:
        return SqlValue(value.get_ref<const std::string&>());
    case V::binary: {
        const auto& bin = value.get_binary();
        // The explicit size keeps zero bytes inside the data.
        return blob(QByteArray(reinterpret_cast<const char*>(bin.data()), static_cast<qsizetype>(bin.size())));
    }
    case V::object:
    case V::array:
        // dump() throws if a nested string is not valid UTF-8.
        return SqlValue(value.dump());
    }
    return {};
}

QString SqlValue::toString() const {
    switch (_type) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Integer:
        return QString::number(_integer);
    case Type::Real:
        // Seventeen significant digits tell any two different doubles apart, so 0.1 shows as
        // 0.10000000000000001.
        return QString::number(_real, 'g', 17);
    case Type::Text:
        return QString::fromUtf8(_bytes);
    case Type::Blob:
        return QStringLiteral("<blob %1 bytes>").arg(_bytes.size());
    }
    return {};
}

QString toString(const SqlArgs& args) {
    QStringList parts;
    parts.reserve(args.size());
    for (const SqlValue& v : args) parts.append(v.toString());
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
