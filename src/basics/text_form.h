#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <concepts>
#include <optional>
#include <type_traits>

// The text form of a value, for the generic holders: texts as they are,
// numbers in decimal, booleans as true/false, none as "null", anything else
// through its toString() or QVariant.
namespace basics {

template <typename T>
QString textForm(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_same_v<T, QChar>) {
        return QString(value);
    } else if constexpr (std::is_same_v<T, char>) {
        return QString(QLatin1Char(value));
    } else if constexpr (std::is_convertible_v<T, const char*>) {
        return QString::fromUtf8(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        // Shortest round-trip form, whole numbers as "12.0".
        QString text = QString::number(double(value), 'g', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
            text += QStringLiteral(".0");
        return text;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(value);
    } else if constexpr (requires { value.has_value(); *value; }) {
        return value ? textForm(*value) : QStringLiteral("null");
    } else if constexpr (requires { { value.toString() } -> std::convertible_to<QString>; }) {
        return value.toString();
    } else {
        return QVariant::fromValue(value).toString();
    }
}

}  // namespace basics
