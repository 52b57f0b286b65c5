#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/i_bean.h"

class Asset;
class Book;
class DateFilter;

// One entry of the local operation log: something the application did that
// the user may later want to trace. Its JSON map is also its row in
// "user_log". Entries are made and stored, never changed.
class UserLog : public IBean {
public:
    qint64 logid = 0;               // time plus a random part below 10,000
    std::optional<QString> userid;  // who was logged in; empty for nobody
    qint64 time = 0;                // milliseconds since the epoch
    std::optional<QString> tag;     // the kind of entry
    QString message;                // name=value pairs

    // None for null; throws json_utils::JsonReadError when "logid", "time"
    // or "message" is missing or a value has the wrong kind.
    static std::optional<UserLog> fromJson(const nlohmann::ordered_json& map);
    // logid, userid, time, tag, message.
    nlohmann::ordered_json toJson() const override;

    // A new entry made now by the login user. Ids never repeat within the
    // process, also for entries made in the same millisecond.
    static UserLog newLog(const QString& tag, const QString& message);

    // Entries of the operations that are logged.
    static UserLog newSwitchLocation(const std::optional<QString>& newLocation);
    // "book=" + name + ",date=" + the filter's value; a missing name is null.
    static UserLog newClearBudgetLog(const Book& book, const DateFilter& filter);
    static UserLog newDeleteAssetLog(const Asset& asset);
    static UserLog newAssetDiffLog(const Asset& asset, double oldValue, double newValue, bool generateDiffBill);
    static UserLog newImageUploadError(const QString& error);
    // Times in seconds; a missing book is written as null.
    static UserLog newClearBookLog(const Book* book, qint64 start, qint64 end);
    static UserLog newAvatarLog(const std::optional<QString>& oldAvatar, const std::optional<QString>& newAvatar);

    // Forgets the last issued id.
    static void resetIdsForTests();
};
