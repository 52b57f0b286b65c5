/*
 * Pulls the user's tag groups in one request and stores them. start guards against a second run
 * and turns an exception into a toast and a failed result, while doSync requests, stores and then
 * records the refresh time.
 */
#include "core/snyc/pull/tags_sync_pull_impl.h"

#include <exception>
#include <memory>

#include "account/account_manager.h"
#include "bean/tag_group.h"
#include "core/functions/functions.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/tag_api.h"
#include "database/tag_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {
const QString kTagsRefreshKey = QStringLiteral("tags_refresh_time7");
}

QCoro::Task<PullResult> TagsSyncPullImpl::start() {
    logger::logd(QStringLiteral("开始同步[TagsSyncPullImpl]"));
    AccountManager& account = AccountManager::instance();
    // Being turned away is not a failure: the result has count 0 and failed false, and the flag of
    // a running pull is left alone.
    if (isRunning || !account.user() || !account.hasToken()) co_return PullResult{};
    isRunning = true;
    PullResult result;
    try {
        result = co_await doSync();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("TagsSyncPullImpl: ") + QString::fromUtf8(e.what()));
        functions::toast(S::current().sync_error_prefix() + QString::fromUtf8(e.what()));
        result = PullResult::fail();
    }
    // Reached after an exception too, since the catch above absorbs it; a flag left up would make
    // each later start return at once.
    isRunning = false;
    co_return result;
}

void TagsSyncPullImpl::stop() {
    if (!isRunning) return;
    isRunning = false;
    logger::logd(QStringLiteral("=======Puller 终止同步[TagsSyncPullImpl]"));
}

QCoro::Task<PullResult> TagsSyncPullImpl::doSync() {
    const qint64 lastTime = KV::getUserInt(kTagsRefreshKey).value_or(0);
    const APIResult result = co_await TagAPI().listAll(AccountManager::instance().getLoginUserId(), lastTime, true);
    if (!result.isSuccess()) co_return PullResult::fail();
    const QList<TagGroup>* groups = result.dataAs<QList<TagGroup>>();
    // A reply without groups is a success of 0 and leaves the refresh time as it was, so the next
    // pull sends the same time again.
    if (!groups || groups->isEmpty()) co_return PullResult::success(0);
    TagDao::GroupList list;
    // saveAllTags takes shared pointers, while the groups belong to the reply, so each one is
    // copied.
    for (const TagGroup& group : *groups) list.append(std::make_shared<TagGroup>(group));
    // The refresh time is recorded only once the tags are stored.
    if (!TagDao().saveAllTags(list)) co_return PullResult::fail();
    functions::recordExpire(kTagsRefreshKey);
    co_return PullResult::success(int(groups->size()));
}
