/*
 * Creates the entries of the operation log and converts them to and from JSON. Each specific
 * factory only picks a tag and formats a message; newLog then adds the time, the id and the login
 * user. The ids come from one guard shared by the whole process, so new kinds of entry should go
 * through newLog as well.
 */
#include "bean/user_log.h"

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "bean/json_utils.h"
#include "core/functions/unique_id_guard.h"
#include "core/image_host_config.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/login_session.h"

using namespace json_utils;

namespace {

// Log ids: the milliseconds plus r, 0 <= r < 10000.
UniqueIdGuard& logIdGuard() {
    // Built on the first call and kept from then on, which lets the guard remember issued ids from
    // one entry to the next.
    static UniqueIdGuard guard(1, 0, 10000);
    return guard;
}

// An absent value becomes the word null, which cannot be told from a value with that same text.
QString text(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }

// The location mark of the server hosts; empty when unset.
QString storedLocation() { return ImageHostConfig::getLocationConfig(); }

}  // namespace

std::optional<UserLog> UserLog::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "user log");
    UserLog l;
    l.logid = requireInt(map, "logid");
    l.userid = optText(map, "userid");
    l.time = requireInt(map, "time");
    l.tag = optText(map, "tag");
    l.message = requireText(map, "message");
    return l;
}

Json UserLog::toJson() const {
    Json j = Json::object();
    j["logid"] = logid;
    j["userid"] = nullable(userid);
    j["time"] = time;
    j["tag"] = nullable(tag);
    j["message"] = fromQString(message);
    return j;
}

UserLog UserLog::newLog(const QString& tag, const QString& message) {
    UserLog l;
    l.time = zelto::clock::nowMs();
    // The id is derived from the time stored just before, so the clock is read once and the order
    // of these two lines matters.
    l.logid = logIdGuard().next(l.time);
    l.userid = LoginSession::current().loginUserId();
    l.tag = tag;
    l.message = message;
    return l;
}

// The old location is read from the configuration during this call, so the entry has to be made
// before the new one is stored there.
UserLog UserLog::newSwitchLocation(const std::optional<QString>& newLocation) {
    return newLog(QStringLiteral("SwitchLocation"),
                  QStringLiteral("old=") + storedLocation() + QStringLiteral(";new=") +
                      newLocation.value_or(QStringLiteral("Empty")));
}

// All values go into a single arg() call, so a name that itself contains "%2" is not filled in
// again, as it would be with chained calls.
UserLog UserLog::newDeleteAssetLog(const Asset& asset) {
    return newLog(QStringLiteral("AssetDelete"), QStringLiteral("name=%1;id=ass%2;money=%3")
                                                     .arg(asset.name, QString::number(asset.assetId),
                                                          numberText(asset.money)));
}

// The difference is new minus old: going from 100 to 80 logs a diff of minus 20.
UserLog UserLog::newAssetDiffLog(const Asset& asset, double oldValue, double newValue, bool generateDiffBill) {
    return newLog(QStringLiteral("AssetDiff"),
                  QStringLiteral("name=%1;id=ass%2;oldValue=%3;newValue=%4;generateDiffBill=%5;diff=%6")
                      .arg(asset.name, QString::number(asset.assetId), numberText(oldValue), numberText(newValue),
                           generateDiffBill ? QStringLiteral("true") : QStringLiteral("false"),
                           numberText(Decimal::sub(newValue, oldValue))));
}

UserLog UserLog::newImageUploadError(const QString& error) {
    return newLog(QStringLiteral("ImageUploadError"),
                  QStringLiteral("location=") + storedLocation() + QStringLiteral(";error=") + error);
}

// The fields are parted by a comma here, unlike the semicolons of the asset and book entries.
UserLog UserLog::newClearBudgetLog(const Book& book, const DateFilter& filter) {
    return newLog(QStringLiteral("ClearBudget"),
                  QStringLiteral("book=") + text(book.name) + QStringLiteral(",date=") + filter.getValue());
}

// Without a book the message starts "book=null;id=bkknull", as the prefix is part of the pattern.
UserLog UserLog::newClearBookLog(const Book* book, qint64 start, qint64 end) {
    const QString name = book ? text(book->name) : QStringLiteral("null");
    const QString id = book ? QString::number(book->bookId) : QStringLiteral("null");
    return newLog(QStringLiteral("ClearBook"), QStringLiteral("book=%1;id=bkk%2;start=%3;end=%4")
                                                   .arg(name, id, date_utils::time2DateTime(start),
                                                        date_utils::time2DateTime(end)));
}

// The new avatar follows on a second line without a name of its own; only the old one is marked.
UserLog UserLog::newAvatarLog(const std::optional<QString>& oldAvatar, const std::optional<QString>& newAvatar) {
    return newLog(QStringLiteral("ChangeAvatar"), QStringLiteral("old=") + text(oldAvatar) + QStringLiteral("\r\n") +
                                                      text(newAvatar));
}

void UserLog::resetIdsForTests() { logIdGuard().reset(); }
