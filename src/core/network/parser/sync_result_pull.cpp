/*
 * Builds one page of a bill pull in two steps: the items of "changes" go through readChange, then
 * readRest takes deletes, categories and paging. Errors are handled by level: a bill that fails to
 * read is set aside in unreadable so the page survives, while a malformed list or missing required
 * member throws and fromJson returns no page.
 */
#include "core/network/parser/sync_result_pull.h"

#include "bean/json_utils.h"
#include "core/network/parser/abs_parser.h"

using namespace json_utils;

namespace {

// The book an unreadable pulled bill names; none when it names none (the
// book its page was asked for then tells), or none that can be read.
std::optional<qint64> bookOfPulledItem(const Json& item) {
    // The contains test must come before the indexing, since a const JSON object may not be
    // indexed by a missing key.
    if (!item.is_object() || !item.contains("bookid") || item["bookid"].is_null()) return std::nullopt;
    try {
        return decimalIntOr(item, "bookid", -1);
    } catch (const std::exception&) {
        // This runs inside readChange's catch handler, so an exception let out here would lose the
        // whole page over one bad bill.
        return std::nullopt;
    }
}

}  // namespace

SyncResultPull SyncResultPull::fromJson(const Json& map) {
    requireMap(map, "pull result");
    SyncResultPull result;
    if (has(map, "changes") && !member(map, "changes").is_null()) {
        const Json& list = member(map, "changes");
        if (!list.is_array()) throw JsonReadError(QStringLiteral("changes"), QStringLiteral("expected a list"));
        // An empty list still gives a present, empty changes; an absent or null one leaves it
        // none.
        result.changes.emplace();
        for (const Json& item : list) result.readChange(item);
    }
    result.readRest(map);
    return result;
}

void SyncResultPull::readChange(const Json& item) {
    if (!changes) changes.emplace();
    try {
        if (auto bill = Bill::fromJson(item)) changes->append(std::move(*bill));
    } catch (const std::exception& e) {
        // The replace handler matters: the default one throws on invalid UTF-8, and a bad bill may
        // hold just that.
        unreadable.append({QString::fromStdString(item.dump(-1, ' ', false, Json::error_handler_t::replace)),
                           QString::fromUtf8(e.what()), bookOfPulledItem(item)});
    }
}

void SyncResultPull::readRest(const Json& map) {
    requireMap(map, "pull result");
    SyncResultPull& result = *this;
    // Unlike categories, this key must be present and hold a list, even if an empty one.
    if (!has(map, "deletes")) parser_detail::missing("deletes");
    const Json& deletes = member(map, "deletes");
    if (!deletes.is_array()) throw JsonReadError(QStringLiteral("deletes"), QStringLiteral("expected a list"));
    if (!deletes.empty()) {
        QList<qint64> ids;
        for (const Json& id : deletes) {
            if (!isInteger(id)) throw JsonReadError(QStringLiteral("deletes"), QStringLiteral("expected integer ids"));
            ids.append(id.get<qint64>());
        }
        result.deletes = ids;
    }
    if (has(map, "categories") && !member(map, "categories").is_null()) {
        QList<Category> categories;
        parser_detail::forEachItem(member(map, "categories"), "categories", [&categories](const Json& item) {
            if (auto category = Category::fromJson(item)) categories.append(*category);
        });
        result.categories = categories;
    }
    SyncParams& p = result.params;
    p.bookId = requireInt(map, "bookid");
    p.pageOffset = requireInt32(map, "pageoffset");
    // Only 1 means another page; 0, 2 or -1 all give false.
    p.hasMore = requireInt(map, "hasmore") == 1;
    p.count = requireInt32(map, "count");
    p.pageSign = optText(map, "pagesign");
    if (has(map, "lasttimes") && !member(map, "lasttimes").is_null()) {
        const Json& times = member(map, "lasttimes");
        requireMap(times, "lasttimes");
        p.lastTimes = times;
    }
}
