/*
 * Holds one list in memory, of groups or of tags as the mode fixed at construction says, and lets
 * its rows be moved before they are saved. The factories leave the list empty, so _loadList has to
 * run first. save hands copies of the ids and lists to a static coroutine, which asks the server
 * first and writes the local tables only after its success.
 */
#include "tags/tag_sort_presenter_impl.h"

#include <exception>

#include "account/account_manager.h"
#include "core/functions/confirmed_work.h"
#include "core/network/api/tag_api.h"
#include "tags/tag_refresh_counters.h"
#include "utils/logger.h"

TagSortPresenterImpl::TagSortPresenterImpl(bool groupsMode, std::optional<QString> groupId)
    : _groupsMode(groupsMode), _groupId(std::move(groupId)) {}

// A suspended save shares this flag, so it can still read it after the presenter is gone.
TagSortPresenterImpl::~TagSortPresenterImpl() { *_alive = false; }

std::unique_ptr<TagSortPresenterImpl> TagSortPresenterImpl::forGroups() {
    return std::unique_ptr<TagSortPresenterImpl>(new TagSortPresenterImpl(true, std::nullopt));
}

std::unique_ptr<TagSortPresenterImpl> TagSortPresenterImpl::forTags(const std::optional<QString>& groupId) {
    return std::unique_ptr<TagSortPresenterImpl>(new TagSortPresenterImpl(false, groupId));
}

// Appends to the list rather than replacing it, so call it once per presenter. An exception is
// logged and not passed on.
void TagSortPresenterImpl::_loadList() {
    try {
        if (_groupsMode) _groups.append(TagDao().listAllTags(std::nullopt, -1, false));
        else _tags.append(TagDao().listByGroupId(_groupId));
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("TagSortPresenterImpl: ") + QString::fromUtf8(e.what()));
    }
}

QList<TagSortPresenterImpl::Row> TagSortPresenterImpl::rows() const {
    QList<Row> out;
    if (_groupsMode) {
        out.reserve(_groups.size());
        for (const auto& group : _groups) out.append({group->id, group->name.value_or(QString()), std::nullopt});
    } else {
        out.reserve(_tags.size());
        for (const auto& tag : _tags) out.append({tag->id, tag->name, tag->color});
    }
    return out;
}

bool TagSortPresenterImpl::move(int from, int to) {
    const int n = count();
    // With three rows A, B, C the valid positions are 0 to 2, and move(0, 2) gives B, C, A.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
    if (_groupsMode) _groups.move(from, to);
    else _tags.move(from, to);
    _changed = true;
    return true;
}

QCoro::Task<bool> TagSortPresenterImpl::save() {
    if (_saving) co_return false;
    _saving = true;
    // Taken before the co_await, since no member may be read afterwards until the flag has been
    // checked.
    const std::shared_ptr<bool> alive = _alive;
    QStringList ids;
    for (const Row& row : rows()) ids.append(row.id);
    const bool saved = co_await ConfirmedWork::start(
        saveWork(AccountManager::instance().getLoginUserId(), ids, _groupsMode, _groups, _tags));
    if (!*alive) co_return saved;
    _saving = false;
    // A refused order is kept on the page, to be saved again.
    if (saved) _changed = false;
    co_return saved;
}

// Static and with parameters by value: the coroutine owns what it works on and needs no presenter.
QCoro::Task<bool> TagSortPresenterImpl::saveWork(QString user, QStringList ids, bool groupsMode,
                                                 TagDao::GroupList groups, TagDao::List tags) {
    // One co_await a statement: GCC 12 mishandles co_await inside ?:.
    APIResult result;
    if (groupsMode) result = co_await TagAPI().reOrderGroups(user, ids);
    else result = co_await TagAPI().reOrderTags(user, ids);
    if (!result.isSuccess()) co_return false;
    // The server has the new order by now; a local failure still returns false, so the order stays
    // marked as changed.
    try {
        if (groupsMode) TagDao().updateGroupOrder(groups);
        else TagDao().updateTagOrder(tags);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("TagSortPresenterImpl: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    tag_refresh::incrementAll();
    co_return true;
}
