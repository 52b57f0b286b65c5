#pragma once

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

class UserLog;

// What the user log page shows: the newest entries of the logged-in user,
// optionally of one tag, and the tags met among them.
namespace user_log_query {

inline constexpr int kMaxEntries = 400;

struct UserLogPageData {
    QList<std::shared_ptr<UserLog>> entries;  // newest first
    QStringList tags;                         // each tag once, in the order first met
};

// At most kMaxEntries entries of the logged-in user, newest first; only
// those of `tag` when it is a non-empty text. Throws DbError when the log
// cannot be read.
UserLogPageData _loadLogs(const std::optional<QString>& tag);

}  // namespace user_log_query
