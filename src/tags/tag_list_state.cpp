/*
 * Carries out the changes of the tag pages and holds what those pages show. An operation checks
 * its input, then starts one of the works in the unnamed namespace, which posts to the server,
 * writes the local table and moves the refresh counters. The counters call back into each page's
 * presenter, which reads the tables and delivers the groups through onGetDataFromCache. So an
 * operation doesn't edit _groups itself; the list follows from the tables. The works hold no
 * pointer to a page, and TagListState operations that touch members after a wait check a copy of
 * _alive first.
 */
#include "tags/tag_list_state.h"

#include <exception>

#include "account/account_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/confirmed_work.h"
#include "core/functions/functions.h"
#include "core/network/api/tag_api.h"
#include "core/theme/decorations.h"
#include "database/tag_group_dao.h"
#include "generated/l10n/s.h"
#include "tags/tag_refresh_counters.h"
#include "utils/logger.h"

namespace {

QString tagListStateUser() { return AccountManager::instance().getLoginUserId(); }

// Writes a returned tag; false (logged) when the table refuses it.
bool tagListStateStoreTag(const APIResult& result) {
    // The pointer refers to data held by the result, so the result has to outlive the write. A
    // success without a tag in it counts as not stored.
    const Tag* tag = result.dataAs<Tag>();
    if (!tag) return false;
    try {
        return TagDao().insertOrReplace(*tag);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("TagListState: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool tagListStateTooLong(const QString& name, int max) {
    // QString::size counts UTF-16 units, so a character outside the basic plane, such as most
    // emoji, counts as two. With a limit of 12, a name of 12 units passes and one of 13 brings the
    // toast.
    if (name.size() <= max) return false;
    const S& s = S::current();
    functions::toast(s.alert_name_to_large_x_prefix() + QString::number(max) + s.alert_name_to_large_x_suffix());
    return true;
}

// The works below are the data half of each change: the server first, then
// the table, then the three refresh counters, so that the other tag pages
// and the bill tag picker reload whether the page that asked is still open
// or not. Each takes what it needs by value.

// A submitted tag. The loading dialog covers the request; closing it is a
// function that does nothing once the dialog is gone.
QCoro::Task<bool> tagListStateSubmitWork(QString userId, std::optional<QString> groupId, QString name,
                                         std::optional<QString> color, std::optional<QString> tagId,
                                         std::function<void()> closeLoading) {
    const APIResult result = co_await TagAPI().submitTag(userId, groupId, tagId, name, color);
    // Closed before the result is looked at, so the dialog also goes away after a failed request.
    if (closeLoading) closeLoading();
    // The answer is true only when both halves worked. If the table refuses the tag, the counters
    // stay still, as a reload would find nothing new.
    const bool stored = result.isSuccess() && tagListStateStoreTag(result);
    if (stored) tag_refresh::incrementAll();
    co_return stored;
}

QCoro::Task<bool> tagListStateSubmit(std::optional<QString> groupId, QString name,
                                     std::optional<QString> color, std::optional<QString> tagId,
                                     const TagLoadingOpener& opener) {
    // The dialog opens here, before the request is made. Without an opener the close function is
    // empty, which the work checks before calling it.
    std::function<void()> close = opener ? opener() : std::function<void()>();
    return ConfirmedWork::start(
        tagListStateSubmitWork(tagListStateUser(), std::move(groupId), std::move(name), std::move(color),
                               std::move(tagId), std::move(close)));
}

// Bills resolve their tag ids when they load: the lists drop the tag on the
// two events, which the tag list sends and the archived-tags page does not.
QCoro::Task<bool> tagListStateDeleteWork(QString userId, QString tagId, bool tellBillLists) {
    const APIResult result = co_await TagAPI().deleteTag(userId, tagId);
    if (!result.isSuccess()) co_return false;
    try {
        // A failed local delete is only logged: the server has already removed the tag, so the
        // counters and events still go out and the answer is true.
        TagDao().deleteById(tagId);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("TagListState: ") + QString::fromUtf8(e.what()));
    }
    // Moved after the table write, because listeners read the tables during this call.
    tag_refresh::incrementAll();
    if (tellBillLists) {
        eventBus().sendEvent(EventNames::billMainRefreshLocal);
        eventBus().sendEvent(EventNames::assetDetailChangeSingle);
    }
    co_return true;
}

QCoro::Task<bool> tagListStateDelete(const Tag& tag, bool tellBillLists) {
    return ConfirmedWork::start(tagListStateDeleteWork(tagListStateUser(), tag.id, tellBillLists));
}

// Sends only the id and stores the tag that comes back, so its new status is the server's.
// Archiving and cancelling an archive both use this same request.
QCoro::Task<bool> tagListStateArchiveWork(QString userId, QString tagId) {
    const APIResult result = co_await TagAPI().archiveTag(userId, tagId);
    const bool stored = result.isSuccess() && tagListStateStoreTag(result);
    if (stored) tag_refresh::incrementAll();
    co_return stored;
}

QCoro::Task<bool> tagListStateArchive(const Tag& tag) {
    return ConfirmedWork::start(tagListStateArchiveWork(tagListStateUser(), tag.id));
}

// Without a group id the request makes a new group; with one it renames that group.
QCoro::Task<bool> tagListStateSubmitGroupWork(QString userId, std::optional<QString> groupId, QString name) {
    const APIResult result = co_await TagAPI().submitGroup(userId, groupId, name);
    bool stored = false;
    if (result.isSuccess()) {
        if (const TagGroup* saved = result.dataAs<TagGroup>()) {
            try {
                stored = TagGroupDao().insertOrReplace(*saved);
            } catch (const std::exception& e) {
                logger::loge(QStringLiteral("TagListState: ") + QString::fromUtf8(e.what()));
            }
        }
    }
    if (stored) tag_refresh::incrementAll();
    co_return stored;
}

QCoro::Task<bool> tagListStateDeleteGroupWork(QString userId, TagGroup group) {
    const APIResult result = co_await TagAPI().deleteGroup(userId, group.id);
    if (!result.isSuccess()) co_return false;
    try {
        TagDao().deleteGroup(group);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("TagListState: ") + QString::fromUtf8(e.what()));
        // Unlike the delete of a single tag, a failed table change ends the work here: no counter
        // moves and the caller gets false.
        co_return false;
    }
    tag_refresh::incrementAll();
    co_return true;
}

}  // namespace

// --- normal tags -------------------------------------------------------------

TagListState::TagListState() : _presenter(Tag::kStatusNormal, this) {
    // Reading the cache is enough, since the works write the tables before they move the counter.
    // The presenter was only given the pointer to this object and calls nothing on it while being
    // built.
    _counterListener = refreshTagListProvider().addListener([this] { _presenter.loadFromCache(); });
}

TagListState::~TagListState() {
    *_alive = false;
    // The counter is a static object that outlives the page, and its listener captured this; left
    // registered, the next increment would call into a destroyed page.
    refreshTagListProvider().removeListener(_counterListener);
}

QCoro::Task<> TagListState::start() { co_await _presenter.loadAuto(false); }

QCoro::Task<> TagListState::refreshForce() { co_await _presenter.loadAuto(true); }

std::optional<QColor> TagListState::initialColorOf(const TagGroup* group) {
    if (!group || !group->tags || group->tags->isEmpty()) return std::nullopt;
    return base::hexToColor(group->tags->last().color);
}

QCoro::Task<bool> TagListState::_doAddNewTag(std::optional<QString> groupId, QString name,
                                             std::optional<QString> color, std::optional<Tag> editTag,
                                             bool showLoadingDialog) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || tagListStateTooLong(trimmed, kTagNameMax)) co_return false;
    // An edit skips the name check: the table already holds the tag under its own name, so a
    // change of colour alone would be refused as a duplicate.
    if (!editTag) {
        TagDao::Ptr same;
        try {
            same = TagDao().findByName(trimmed, groupId);
            // Ungrouped tags may be stored with no group id or an empty one.
            if (!same && (!groupId || groupId->isEmpty())) {
                // A search with one form of the missing group id can pass over tags stored with
                // the other, so the ungrouped tags are compared by name here as well.
                const TagDao::List ungrouped = TagDao().listByGroupId(std::nullopt);
                for (const auto& tag : ungrouped)
                    if (tag->name == trimmed) same = tag;
            }
        } catch (const std::exception& e) {
            // A failed lookup leaves no match, so the submission goes on.
            logger::loge(QStringLiteral("TagListState: ") + QString::fromUtf8(e.what()));
        }
        if (same) {
            functions::toast(S::current().tag_exist());
            co_return false;
        }
    }
    const std::shared_ptr<bool> alive = _alive;
    TagLoadingOpener opener;
    // The wait is shown in one place: by the page's dialog, or by the busy flag of the button when
    // no dialog is wanted.
    if (showLoadingDialog) {
        opener = _openLoading;
    } else {
        _tagBusy = true;
        changed();
    }
    std::optional<QString> tagId;
    if (editTag) tagId = editTag->id;
    QCoro::Task<bool> submitting = tagListStateSubmit(groupId, trimmed, color, tagId, opener);
    const bool stored = co_await std::move(submitting);
    // The page may have closed during the request. The stored result is still returned, but no
    // member may be touched from here on.
    if (!*alive) co_return stored;
    if (!showLoadingDialog) {
        _tagBusy = false;
        changed();
    }
    co_return stored;
}

QCoro::Task<bool> TagListState::_doChangeTagGroup(Tag tag, TagGroup group) {
    // A move is an edit that sends the tag's name and colour again with the new group id. It
    // passes the length check, but not the search for an equal name in the target group.
    const bool stored = co_await _doAddNewTag(std::optional<QString>(group.id), tag.name, tag.color, tag, true);
    co_return stored;
}

QCoro::Task<bool> TagListState::_doArchiveTag(Tag tag) { return tagListStateArchive(tag); }

QCoro::Task<bool> TagListState::_doDeleteTag(Tag tag) { return tagListStateDelete(tag, true); }

QCoro::Task<bool> TagListState::_doAddNewGroup(std::optional<TagGroup> group, QString name) {
    const QString trimmed = name.trimmed();
    // The busy test comes before the length test, so a second tap during a request ends without a
    // toast. Nothing suspends between this test and setting the flag, so two calls on one thread
    // cannot both get through.
    if (trimmed.isEmpty() || _groupBusy || tagListStateTooLong(trimmed, kGroupNameMax)) co_return false;
    if (!group) {
        TagGroupDao::Ptr same;
        try {
            same = TagGroupDao().findByName(trimmed);
        } catch (const std::exception& e) {
            logger::loge(QStringLiteral("TagListState: ") + QString::fromUtf8(e.what()));
        }
        if (same) {
            functions::toast(S::current().tag_group_exist());
            co_return false;
        }
    }
    const std::shared_ptr<bool> alive = _alive;
    _groupBusy = true;
    changed();
    std::optional<QString> groupId;
    if (group) groupId = group->id;
    const bool stored =
        co_await ConfirmedWork::start(tagListStateSubmitGroupWork(tagListStateUser(), groupId, trimmed));
    if (!*alive) co_return stored;
    _groupBusy = false;
    changed();
    co_return stored;
}

QCoro::Task<bool> TagListState::_doDeleteGroup(TagGroup group) {
    // The ungrouped tags are shown as a group with an empty id, which is no group that could be
    // deleted.
    if (group.id.isEmpty()) co_return false;
    co_return co_await ConfirmedWork::start(tagListStateDeleteGroupWork(tagListStateUser(), std::move(group)));
}

void TagListState::_refreshList() { tag_refresh::incrementAll(); }

void TagListState::onGetDataFromCache(const TagDao::GroupList& groups) {
    _groups = groups;
    changed();
}

void TagListState::onGetDataFromApi(const TagDao::GroupList& groups) {
    _groups = groups;
    changed();
    // The server's list has just been written to the tables, so the bill tag picker must read them
    // again. The page's own counter stays still, as it would only reload what was just delivered.
    refreshTagsSelectProvider().increment();
}

// --- archived tags -----------------------------------------------------------

ArchiveTagState::ArchiveTagState() : _presenter(Tag::kStatusArchived, this) {
    // Increments are this page's way to see changes made elsewhere, such as a tag archived from
    // the normal list, since it ignores server lists.
    _counterListener = refreshArchiveTagProvider().addListener([this] { _presenter.loadFromCache(); });
}

ArchiveTagState::~ArchiveTagState() {
    *_alive = false;
    refreshArchiveTagProvider().removeListener(_counterListener);
}

QCoro::Task<bool> ArchiveTagState::_doAddNewTag(std::optional<QString> groupId, QString name,
                                                std::optional<QString> color, Tag tag) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || tagListStateTooLong(trimmed, TagListState::kTagNameMax)) co_return false;
    // The tag's id is passed each time, so this changes an existing tag and needs no search for
    // duplicates. The opener is called before the first wait, so the reference to the member is
    // not kept.
    co_return co_await tagListStateSubmit(groupId, trimmed, color, tag.id, _openLoading);
}

QCoro::Task<bool> ArchiveTagState::_doDeleteTag(Tag tag) { return tagListStateDelete(tag, false); }

QCoro::Task<bool> ArchiveTagState::_doCancelArchive(Tag tag) { return tagListStateArchive(tag); }

void ArchiveTagState::onGetDataFromCache(const TagDao::GroupList& groups) {
    _groups = groups;
    // Groups alone do not count: two groups without tags leave this true, and a single tag in
    // either makes it false. It is settled before the callback, which may read empty().
    _empty = true;
    for (const auto& group : groups)
        if (group->tags && !group->tags->isEmpty()) _empty = false;
    if (_changed) _changed();
}
