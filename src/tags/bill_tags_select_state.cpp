/*
 * Fills the bill's tag picker and keeps its selection. _loadData shows the local tables first,
 * then awaits _loadFromAPI, which may replace the shown list with the server's; both hand their
 * groups to _onGetData, which counts the tags and signals the change. The refresh counter starts
 * the same path without a keyword. quickAddTag stands apart: it writes to the server and the table
 * but touches no picker state.
 */
#include "tags/bill_tags_select_state.h"

#include <exception>

#include "account/account_manager.h"
#include "bean/tag_group.h"
#include "core/functions/functions.h"
#include "core/kv/expire_records.h"
#include "core/network/api/tag_api.h"
#include "tags/tag_manage_presenter_impl.h"
#include "tags/tag_refresh_counters.h"
#include "utils/logger.h"

BillTagsSelectState::BillTagsSelectState(const QList<Tag>& initial) : _selection(initial) {
    // The returned task is dropped on purpose of the flow: a QCoro task starts at once and runs on
    // without its handle.
    _counterListener = refreshTagsSelectProvider().addListener([this] { _loadData(std::nullopt); });
}

BillTagsSelectState::~BillTagsSelectState() {
    *_alive = false;
    refreshTagsSelectProvider().removeListener(_counterListener);
}

QCoro::Task<> BillTagsSelectState::_loadData(std::optional<QString> keyword) {
    TagDao::GroupList groups;
    try {
        groups = TagDao().listAllTags(keyword && !keyword->isEmpty() ? keyword : std::nullopt, Tag::kStatusNormal);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("BillTagsSelectState: ") + QString::fromUtf8(e.what()));
    }
    _onGetData(groups, keyword);
    co_await _loadFromAPI();
}

QCoro::Task<> BillTagsSelectState::_loadFromAPI() {
    if (_loading) co_return;
    // With no groups in hand the age check is skipped, so an empty or failed local read fetches at
    // once; otherwise 3600000 ms, one hour, must have passed.
    if (!_groups.isEmpty() && !functions::isExpired(TagManagePresenterImpl::kRefreshKey, kRefreshLifetimeMs)) co_return;
    // The frame keeps its own pointer, because the member cannot be read once the picker is
    // destroyed during the request.
    const std::shared_ptr<bool> alive = _alive;
    _loading = true;
    if (_changed) _changed();
    const APIResult result = co_await TagAPI().listAll(AccountManager::instance().getLoginUserId(), 0, true);
    if (!*alive) co_return;
    _loading = false;
    if (!result.isSuccess()) {
        if (_changed) _changed();
        co_return;
    }
    TagDao::GroupList groups;
    if (const auto* reply = result.dataAs<QList<TagGroup>>())
        for (const TagGroup& group : *reply) groups.append(std::make_shared<TagGroup>(group));
    bool stored = false;
    try {
        stored = TagDao().saveAllTags(groups);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("BillTagsSelectState: ") + QString::fromUtf8(e.what()));
    }
    if (stored) functions::recordExpire(TagManagePresenterImpl::kRefreshKey);
    // Filtered only after saveAllTags has had the tags of every status; filtering first would keep
    // the archived ones out of the tables.
    for (const auto& group : groups) {
        QList<Tag> normal;
        if (group->tags)
            for (const Tag& tag : *group->tags)
                if (tag.status == Tag::kStatusNormal) normal.append(tag);
        group->tags = normal;
    }
    _onGetData(groups, std::nullopt);
}

void BillTagsSelectState::_onGetData(const TagDao::GroupList& groups, const std::optional<QString>& keyword) {
    if (!*_alive) return;
    _shownCount = 0;
    _matchedCount = 0;
    _groups = groups;
    const bool searching = keyword && !keyword->isEmpty();
    // Groups of 3 and 2 tags give 5 shown; matched is 5 in a search and 0 without a keyword.
    for (const auto& group : _groups) {
        const int n = group->tags ? int(group->tags->size()) : 0;
        _shownCount += n;
        if (searching) _matchedCount += n;
    }
    if (_changed) _changed();
}

bool BillTagsSelectState::toggle(const Tag& tag) {
    const qsizetype at = _selection.indexOf(tag);
    // Removal is tried before the limit: with 8 selected, a chosen tag can still be taken out,
    // leaving 7, while a new one is refused and neither callback runs.
    if (at >= 0) {
        _selection.removeAt(at);
    } else if (_selection.size() >= kMaxTags) {
        functions::toast(QStringLiteral("A single bill can have up to 8 tags."));
        return false;
    } else {
        _selection.append(tag);
    }
    if (_changed) _changed();
    _selectTags();
    return true;
}

void BillTagsSelectState::_selectTags() {
    if (_select) _select(QList<Tag>(_selection));
}

QCoro::Task<bool> BillTagsSelectState::quickAddTag(QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return false;
    const APIResult result =
        co_await TagAPI().submitTag(AccountManager::instance().getLoginUserId(), std::nullopt, std::nullopt, trimmed, std::nullopt);
    if (!result.isSuccess()) co_return false;
    const Tag* tag = result.dataAs<Tag>();
    if (!tag) co_return false;
    try {
        co_return TagDao().insertOrReplace(*tag);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("BillTagsSelectState: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}
