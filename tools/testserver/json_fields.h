#pragma once

#include "json_assert.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>

// The one checked reader of what requests carry: JSON texts and the values
// inside them. A value of the wrong kind throws FieldError; the server
// answers it with {"ec": 400, "em": <its message>} and stores nothing of the
// request. Values the server stored itself are read with the stored*
// readers, which fall back instead of throwing, so that a record kept by an
// older server cannot end a list.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const QString& message) : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

class JsonFields {
public:
    using Json = nlohmann::ordered_json;

    // A JSON text from outside; none when it is not JSON or nests deeper
    // than the client accepts (json_utils::kMaxNesting), which is checked
    // before the text is parsed.
    static std::optional<Json> parse(std::string_view text);
    // The same, throwing FieldError naming the field instead of giving none.
    static Json parseField(std::string_view text, const QString& name);

    // The object itself; throws unless it is one.
    static const Json& object(const Json& value, const QString& name);
    // The entry's text; none when it is missing or null; throws for any
    // other kind.
    static std::optional<QString> text(const Json& object, const char* key);
    static QString text(const Json& object, const char* key, const QString& fallback);
    // The entry's integer; none when it is missing or null; throws for any
    // other kind (a real number with a fraction, a text, a list...).
    static std::optional<qint64> integer(const Json& object, const char* key);
    // The entry's number; none when it is missing or null; throws otherwise.
    static std::optional<double> number(const Json& object, const char* key);
    // Throws unless each named entry is missing, null or of its kind: "s"
    // text, "i" integer, "n" number, "o" object, "a" list, "b" boolean, and
    // "t" text holding JSON or an object. E.g. {{"name", "s"}, {"status", "i"}}.
    static void check(const Json& object, std::initializer_list<std::pair<const char*, const char*>> kinds,
                      const QString& within = QString());

    // A stored record's integer, or the fallback when it is missing or of
    // another kind.
    static qint64 storedInt(const Json& record, const char* key, qint64 fallback);
    static std::string storedText(const Json& record, const char* key, const std::string& fallback = {});
};
