/*
 * Loads tags of one status for a page, from the local tables and from the server. loadAuto joins
 * the two: the result of loadFromCache decides whether loadFromAPI asks for everything or only for
 * news. A server list is stored first, then filtered by status and given to the view.
 */
#include "tags/tag_manage_presenter_impl.h"

#include <exception>

#include "account/account_manager.h"
#include "bean/tag_group.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/tag_api.h"
#include "utils/logger.h"

TagManagePresenterImpl::TagManagePresenterImpl(int status, TagManageView* view) : _status(status), _view(view) {}

TagManagePresenterImpl::~TagManagePresenterImpl() { *_alive = false; }

TagDao::GroupList TagManagePresenterImpl::loadFromCache() {
    TagDao::GroupList groups;
    try {
        groups = TagDao().listAllTags(std::nullopt, _status);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("TagManagePresenterImpl.loadFromCache: ") + QString::fromUtf8(e.what()));
        // The empty list makes loadAuto ask for a full load, so unreadable tables lead to a
        // complete fetch.
        return {};
    }
    if (_view) _view->onGetDataFromCache(groups);
    return groups;
}

QCoro::Task<> TagManagePresenterImpl::loadAuto(bool force) {
    if (force) {
        co_await loadFromAPI(true);
        co_return;
    }
    const bool empty = loadFromCache().isEmpty();
    co_await loadFromAPI(empty);
}

QCoro::Task<std::optional<TagDao::GroupList>> TagManagePresenterImpl::loadFromAPI(bool full) {
    const std::shared_ptr<bool> alive = _alive;
    // Time 0 asks for the complete list; a user with no recorded fetch sends 0 as well.
    const qint64 lastTime = full ? 0 : KV::getUserInt(kRefreshKey).value_or(0);
    const APIResult result = co_await TagAPI().listAll(AccountManager::instance().getLoginUserId(), lastTime);
    // A reply that comes after the presenter is destroyed is dropped before the tables are
    // touched.
    if (!*alive || !result.isSuccess()) co_return std::nullopt;
    const QList<TagGroup>* reply = result.dataAs<QList<TagGroup>>();
    const bool empty = !reply || reply->isEmpty();
    // Only a partial load stops here; an empty full reply goes on to be saved and clears the
    // tables.
    if (!full && empty) {
        // Nothing changed since the last fetch.
        functions::recordExpire(kRefreshKey);
        co_return std::nullopt;
    }
    TagDao::GroupList groups;
    if (reply)
        for (const TagGroup& group : *reply) {
            auto copy = std::make_shared<TagGroup>(group);
            // The tags without group: nameless, as the local tables give them.
            if (copy->id.isEmpty()) copy->name = std::nullopt;
            groups.append(std::move(copy));
        }
    try {
        if (!TagDao().saveAllTags(groups)) co_return std::nullopt;
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("TagManagePresenterImpl.loadFromAPI: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    // Recorded once the list is stored, so a failed write fetches again.
    functions::recordExpire(kRefreshKey);
    // Filtering follows the save, which needs all statuses. For status 1, tags of status 1, 2 and
    // 1 leave two; a group left without tags stays in the list.
    if (_status != -1) {
        for (const auto& group : groups) {
            if (!group->tags || group->tags->isEmpty()) continue;
            QList<Tag> kept;
            for (const Tag& tag : *group->tags)
                if (tag.status == _status) kept.append(tag);
            group->tags = kept;
        }
    }
    if (_view) _view->onGetDataFromApi(groups);
    co_return groups;
}
