#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/tag.h"
#include "bean/tag_group.h"
#include "tags/tag_manage_presenter_impl.h"

// Opens a loading indicator and gives the function that closes it (which
// does nothing once the user closed it early).
using TagLoadingOpener = std::function<std::function<void()>()>;

// The state of the normal-tags page: the shown groups, the busy flags of
// its two bottom buttons, and every change of tags and groups. A change
// goes to the server first; only what the server returned is written to
// the local tables, and then the three refresh counters move. Without a
// window: the page asks its questions (names, confirmations) itself and
// calls the operations here.
class TagListState : public TagManageView {
public:
    static constexpr int kTagNameMax = 12;
    static constexpr int kGroupNameMax = 10;

    TagListState();
    ~TagListState() override;

    // Called after every change of what the page shows.
    void setOnChanged(std::function<void()> changed) { _changed = std::move(changed); }
    // The page's loading dialog for a tag submission.
    void setLoadingOpener(TagLoadingOpener opener) { _openLoading = std::move(opener); }

    const TagDao::GroupList& groups() const { return _groups; }
    bool tagBusy() const { return _tagBusy; }
    bool groupBusy() const { return _groupBusy; }
    TagManagePresenterImpl& presenter() { return _presenter; }

    // The first load: the cache, then the server.
    QCoro::Task<> start();
    // A full server load; completes when it has ended.
    QCoro::Task<> refreshForce();

    // The first colour of a new tag of the group: its last tag's colour;
    // none without a group or tags.
    static std::optional<QColor> initialColorOf(const TagGroup* group);

    // A new tag (no editTag) or a changed one. A new tag whose name the
    // group already has is refused with "Tag already exists" before any
    // post. True once stored.
    QCoro::Task<bool> _doAddNewTag(std::optional<QString> groupId, QString name,
                                   std::optional<QString> color, std::optional<Tag> editTag = std::nullopt,
                                   bool showLoadingDialog = true);
    QCoro::Task<bool> _doChangeTagGroup(Tag tag, TagGroup group);
    QCoro::Task<bool> _doArchiveTag(Tag tag);
    // Then "bill.main_refresh_local" and "asset.detail_change_single".
    QCoro::Task<bool> _doDeleteTag(Tag tag);
    // A new group (none) or a rename; a new name the user already has is
    // refused with "Group already exists".
    QCoro::Task<bool> _doAddNewGroup(std::optional<TagGroup> group, QString name);
    // The group's tags become ungrouped.
    QCoro::Task<bool> _doDeleteGroup(TagGroup group);
    // Increments the three refresh counters.
    void _refreshList();

    void onGetDataFromCache(const TagDao::GroupList& groups) override;
    void onGetDataFromApi(const TagDao::GroupList& groups) override;

private:
    void changed() {
        if (_changed) _changed();
    }

    TagManagePresenterImpl _presenter;
    TagDao::GroupList _groups;
    bool _tagBusy = false;
    bool _groupBusy = false;
    std::function<void()> _changed;
    TagLoadingOpener _openLoading;
    int _counterListener = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The state of the archived-tags page: the local tables only, with the
// edit, the delete and the cancel of an archive.
class ArchiveTagState : public TagManageView {
public:
    ArchiveTagState();
    ~ArchiveTagState() override;

    void setOnChanged(std::function<void()> changed) { _changed = std::move(changed); }
    void setLoadingOpener(TagLoadingOpener opener) { _openLoading = std::move(opener); }

    const TagDao::GroupList& groups() const { return _groups; }
    // True while no shown group holds a tag (also before the first load).
    bool empty() const { return _empty; }
    TagManagePresenterImpl& presenter() { return _presenter; }

    void start() { _presenter.loadFromCache(); }

    QCoro::Task<bool> _doAddNewTag(std::optional<QString> groupId, QString name,
                                   std::optional<QString> color, Tag tag);
    QCoro::Task<bool> _doDeleteTag(Tag tag);
    QCoro::Task<bool> _doCancelArchive(Tag tag);

    void onGetDataFromCache(const TagDao::GroupList& groups) override;
    void onGetDataFromApi(const TagDao::GroupList&) override {}

private:
    TagManagePresenterImpl _presenter;
    TagDao::GroupList _groups;
    bool _empty = true;
    std::function<void()> _changed;
    TagLoadingOpener _openLoading;
    int _counterListener = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
