#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/bill.h"
#include "bean/category.h"

// The paging block of one pull reply.
struct SyncParams {
    qint64 bookId = -1;                 // book of the next page
    int pageOffset = 0;                 // offset of the next page
    bool hasMore = false;               // another page follows
    int count = 0;                      // records in this page
    std::optional<QString> pageSign;    // token handed back with the next page
    std::optional<nlohmann::ordered_json> lastTimes;  // book id -> last pull time
};

// A bill of a pull page that could not be read.
struct UnreadablePullItem {
    QString raw;                   // the item as the server sent it
    QString error;                 // why it could not be read
    std::optional<qint64> bookId;  // the book it names; none when that cannot be told
};

// One page of a bill pull: the bills changed and deleted on the server, and
// the categories that come with them.
class SyncResultPull {
public:
    std::optional<QList<Bill>> changes;
    std::optional<QList<qint64>> deletes;  // none when the reply's list is empty
    SyncParams params;
    std::optional<QList<Category>> categories;
    // The bills of "changes" that could not be read, in their order.
    QList<UnreadablePullItem> unreadable;

    // Reads the "data" object of a pull reply. Throws
    // json_utils::JsonReadError when a required key is missing or of the
    // wrong kind; a bill that cannot be read is kept in `unreadable`, a
    // category that cannot be read is logged and skipped.
    static SyncResultPull fromJson(const nlohmann::ordered_json& map);

    // The two parts of fromJson, for a reader that reads "changes" item by
    // item as the reply is read. readChange takes one item of the list (a
    // bill, an unreadable item, or nothing for a null one); readRest the
    // map's other members, with the same errors as fromJson.
    void readChange(const nlohmann::ordered_json& item);
    void readRest(const nlohmann::ordered_json& map);
};
