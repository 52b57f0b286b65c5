#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

// One row as the database returns it: a JSON object from column name to
// value (integer, real, text or null), in the order of the result columns.
using DbRow = nlohmann::ordered_json;

// A value bound to a statement parameter: null, a 64-bit integer, a real,
// a text or a blob. Every value that reaches SQL goes in through one of these,
// never through the statement text.
class SqlValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    template <std::integral I>
    SqlValue(I value) : _type(Type::Integer), _integer(static_cast<qint64>(value)) {}
    template <std::floating_point F>
    SqlValue(F value) : _type(Type::Real), _real(static_cast<double>(value)) {}
    SqlValue(const QString& text) : _type(Type::Text), _bytes(text.toUtf8()) {}
    SqlValue(const char* utf8) : _type(utf8 ? Type::Text : Type::Null), _bytes(utf8) {}
    SqlValue(const std::string& utf8) : _type(Type::Text), _bytes(QByteArray::fromStdString(utf8)) {}
    // An empty optional is null.
    template <class T>
    SqlValue(const std::optional<T>& value) : SqlValue(value ? SqlValue(*value) : SqlValue()) {}

    static SqlValue blob(const QByteArray& bytes);
    // A JSON scalar as stored in a row: null, boolean (0/1), integer, real or
    // text; an object or array becomes its JSON text.
    static SqlValue fromJson(const nlohmann::ordered_json& value);

    Type type() const { return _type; }
    bool isNull() const { return _type == Type::Null; }
    qint64 toInt64() const { return _integer; }
    double toReal() const { return _real; }
    // Text or blob bytes (UTF-8 for text).
    const QByteArray& bytes() const { return _bytes; }

    // A short form for debug lines.
    QString toString() const;

    bool operator==(const SqlValue& other) const = default;

private:
    Type _type = Type::Null;
    qint64 _integer = 0;
    double _real = 0;
    QByteArray _bytes;
};

// The values of a statement's placeholders, in the order they appear.
using SqlArgs = QList<SqlValue>;
// Column names with the values to write into them.
using SqlFields = QList<std::pair<QString, SqlValue>>;

QString toString(const SqlArgs& args);
