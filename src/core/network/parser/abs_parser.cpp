/*
 * Holds the reading and error rules the typed parsers share. selectData picks the part of the data
 * to read, guarded turns a read error into a reason text, and forEachItem confines an error to one
 * element. A throw inside a list element therefore drops that element, while one outside it ends
 * the whole read.
 */
#include "core/network/parser/abs_parser.h"

#include "bean/json_utils.h"
#include "utils/logger.h"

using json_utils::Json;
using json_utils::JsonReadError;

ReplyParser::~ReplyParser() = default;

// With dataKey "v", an object holding "v" gives that member, and one without it comes back whole.
// The result refers into data, which must outlive it.
const Json& ReplyParser::selectData(const Json& data) const {
    if (!dataKey || dataKey->isEmpty() || !data.is_object()) return data;
    const auto it = data.find(dataKey->toStdString());
    return it == data.end() ? data : *it;
}

namespace parser_detail {

namespace {

// The reason of a failed read, for the log and for the caller. Our own
// read errors name the key and the fault; the JSON library's quote what it
// was reading (a token, say), so only their kind is told.
QString reasonOf(const JsonReadError& e) { return QString::fromUtf8(e.what()); }
QString reasonOf(const Json::exception& e) { return json_utils::describeError(e); }

}  // namespace

// An empty return means success. Just the two read-error kinds are caught; others, such as
// std::bad_alloc, pass on to the caller.
std::optional<QString> guarded(const std::function<void()>& read) {
    try {
        read();
        return std::nullopt;
    } catch (const JsonReadError& e) {
        const QString reason = reasonOf(e);
        logger::loge(QStringLiteral("Reply not readable: ") + reason);
        return reason;
    } catch (const Json::exception& e) {
        const QString reason = reasonOf(e);
        logger::loge(QStringLiteral("Reply not readable: ") + reason);
        return reason;
    }
}

void forEachItem(const Json& list, const char* what, const std::function<void(const Json&)>& read) {
    // This stands outside the per-element try, so a wrong kind fails the read instead of passing
    // for an empty list.
    if (!list.is_array()) {
        throw JsonReadError(QString::fromUtf8(what),
                            QStringLiteral("expected a list, got %1").arg(QString::fromLatin1(list.type_name())));
    }
    qsizetype index = 0;
    for (const Json& item : list) {
        try {
            read(item);
        } catch (const JsonReadError& e) {
            logger::loge(QStringLiteral("Reply item %1 of \"%2\" dropped: %3")
                             .arg(index)
                             .arg(QString::fromUtf8(what), reasonOf(e)));
        } catch (const Json::exception& e) {
            logger::loge(QStringLiteral("Reply item %1 of \"%2\" dropped: %3")
                             .arg(index)
                             .arg(QString::fromUtf8(what), reasonOf(e)));
        }
        // Dropped elements count too, so the logged index is the position in the server's list,
        // from 0.
        ++index;
    }
}

const Json& dataMap(const Json& data) {
    // Static, so that the returned reference stays valid after the call.
    static const Json kNull;
    if (data.is_null() || (data.is_array() && data.empty())) return kNull;
    json_utils::requireMap(data, "data");
    return data;
}

void missing(const char* what) {
    throw JsonReadError(QString::fromUtf8(what), QStringLiteral("missing from the reply"));
}

}  // namespace parser_detail
