/*
 * Reads and writes the user's JSON map and derives two display values from it, the membership days
 * and the account label. Only the id is needed to build a user; the label and day count cope with
 * the other fields being absent.
 */
#include "bean/user.h"

#include "bean/json_utils.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"

using namespace json_utils;

namespace {

const QString kNoAccount = QStringLiteral("--");

}  // namespace

std::optional<User> User::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "user");
    if (member(map, "id").is_null()) return std::nullopt;
    User u;
    u.id = requireText(map, "id");
    u.name = optText(map, "name");
    u.avatar = optText(map, "avatar");
    u.phone = optText(map, "phone");
    u.email = optText(map, "email");
    u.headerimg = optText(map, "headerimg");
    u.time = optInt(map, "time");
    u.platform = optInt32(map, "platform");
    u.weixinid = optText(map, "weixinid");
    u.appleid = optText(map, "appleid");
    return u;
}

Json User::toJson() const {
    Json j = Json::object();
    j["id"] = fromQString(id);
    j["name"] = nullable(name);
    j["avatar"] = nullable(avatar);
    j["phone"] = nullable(phone);
    j["email"] = nullable(email);
    j["headerimg"] = nullable(headerimg);
    j["time"] = nullable(time);
    j["platform"] = nullable(platform);
    j["weixinid"] = nullable(weixinid);
    j["appleid"] = nullable(appleid);
    return j;
}

int User::dayCount() {
    // The filled-in time stays in the user, so later calls count from it and toJson writes it too.
    if (!time) time = zelto::clock::nowSeconds();
    constexpr qint64 kDayMs = 86400LL * 1000;
    // Seconds are scaled to milliseconds before the subtraction, and the division drops the
    // started day: 60 hours give 216,000,000 / 86,400,000 = 2. Below one day, or with a time in
    // the future, the result is 1.
    const qint64 days = (zelto::clock::nowMs() - *time * 1000) / kDayMs;
    return days > 0 ? int(days) : 1;
}

QString User::getAccount() const {
    switch (platform.value_or(-1)) {
    case kPlatformPhone:
        return phone.value_or(kNoAccount);
    case kPlatformWeibo:
        return S::current().platform_weibo();
    case kPlatformQQ:
        return QStringLiteral("QQ");
    case kPlatformEmail:
        // An empty email counts as no email and shows the placeholder.
        return email && !email->isEmpty() ? *email : kNoAccount;
    case kPlatformWechat:
        return S::current().platform_wechat();
    case kPlatformApple:
        return QStringLiteral("AppleID");
    default:
        return kNoAccount;
    }
}
