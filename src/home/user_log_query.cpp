/*
 * Reads the user's log entries and gathers the tags found among them. Column names and arguments
 * are paired by position, so both lists must grow together.
 */
#include "home/user_log_query.h"

#include "bean/user_log.h"
#include "database/user_log_dao.h"
#include "utils/login_session.h"

namespace user_log_query {

UserLogPageData _loadLogs(const std::optional<QString>& tag) {
    QStringList wheres{QStringLiteral("userid")};
    SqlArgs args{LoginSession::current().loginUserId()};
    if (tag && !tag->isEmpty()) {
        wheres.append(QStringLiteral("tag"));
        args.append(*tag);
    }
    UserLogPageData data;
    // Sorting newest first makes the limit drop the oldest entries.
    data.entries = UserLogDao().listAll(
        wheres, args, QueryOptions{.limit = kMaxEntries, .orderCols = {OrderByCol{QStringLiteral("time"), false}}});
    for (const auto& entry : data.entries)
        if (entry->tag && !data.tags.contains(*entry->tag)) data.tags.append(*entry->tag);
    return data;
}

}  // namespace user_log_query
