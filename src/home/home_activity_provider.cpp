/*
 * Decides which banner, if any, the home page shows. load takes it from the server once the
 * refresh record has expired and from the stored JSON otherwise, then drops it when it is invalid,
 * expired or marked as removed. onClose writes that mark, sets the flag that ends further loads in
 * this process and emits changed().
 */
#include "home/home_activity_provider.h"

#include <QUrl>

#include "bean/json_utils.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/client_api.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/login_session.h"

const QString HomeActivityProvider::kCacheKey = QStringLiteral("home_activity");
const QString HomeActivityProvider::kRefreshKey = QStringLiteral("home_activity_refresh");

HomeActivityProvider& HomeActivityProvider::instance() {
    static HomeActivityProvider provider;
    return provider;
}

void HomeActivityProvider::resetForTests() { instance()._closed = false; }

std::optional<HomeActivity> HomeActivityProvider::readCache() {
    const std::optional<QString> text = KV::getSysString(kCacheKey);
    if (!text || text->isEmpty()) return std::nullopt;
    try {
        const QByteArray utf8 = text->toUtf8();
        return HomeActivity::fromJson(nlohmann::ordered_json::parse(utf8.constData(), utf8.constData() + utf8.size()));
    } catch (const std::exception& e) {
        logger::logd(QStringLiteral("home activity: the cached banner cannot be read: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<HomeActivity>> HomeActivityProvider::load() {
    if (_closed) co_return std::nullopt;
    std::optional<HomeActivity> activity;
    if (functions::isExpired(kRefreshKey, kRefreshMs)) {
        const APIResult result = co_await ClientAPI().homeActivity(LoginSession::current().loginUserId());
        // A failed request leaves the cache and the refresh record as they were, so the next call
        // asks the server again.
        if (!result.isSuccess()) co_return std::nullopt;
        const HomeActivity* fetched = result.dataAs<HomeActivity>();
        if (fetched) activity = *fetched;
        // Without a banner in the answer the text "null" is stored, which overwrites an earlier
        // banner.
        const nlohmann::ordered_json form = fetched ? fetched->toJson() : nlohmann::ordered_json();
        KV::saveSysString(kCacheKey, QString::fromStdString(form.dump()));
        functions::recordExpire(kRefreshKey);
    } else {
        activity = readCache();
    }
    // A dismissal while the request ran wins.
    if (_closed || !activity || !activity->validate() || !activity->notExpired()) co_return std::nullopt;
    // onClose stores the time of the dismissal, so a value above 0 means this banner was closed,
    // in this run or an earlier one.
    if (KV::getSysInt(HomeActivity::getRemoveKey(*activity->id), 0).value_or(0) > 0) co_return std::nullopt;
    co_return activity;
}

void HomeActivityProvider::onClose(const HomeActivity& activity) {
    // A banner without an id gets no stored mark; only the process flag hides it.
    if (activity.id) KV::saveSysInt(HomeActivity::getRemoveKey(*activity.id), zelto::clock::nowMs());
    _closed = true;
    Q_EMIT changed();
}

bool isAllowedBannerLink(const QString& link) {
    // A link without a scheme gives an empty text here and is refused.
    const QString scheme = QUrl(link).scheme().toLower();
    return scheme == QLatin1String("ztgoto") || scheme == QLatin1String("https") || scheme == QLatin1String("http");
}
