#pragma once

#include <memory>

#include "tags/tag_manage_contract.h"

// The loading of a tag page: the local tables at once, the server's list
// when asked. The server is sent the time of the last fetch
// ("tags_refresh_time7"); it answers the complete list of groups and tags
// (all statuses), which replaces the local tables, or an empty list when
// nothing changed since, which leaves them as they are. A full load asks
// for the complete list, and its empty answer empties the tables.
class TagManagePresenterImpl : public TagManagePresenter {
public:
    static inline const QString kRefreshKey = QStringLiteral("tags_refresh_time7");

    // `status`: 1 normal, 2 archived, -1 every status. The view is not
    // owned and may be null.
    TagManagePresenterImpl(int status, TagManageView* view);
    ~TagManagePresenterImpl() override;

    int status() const { return _status; }

    // The user's groups, each with its tags of the status, the ungrouped
    // group last; told to the view. Empty (and the view not told) when the
    // tables cannot be read.
    TagDao::GroupList loadFromCache() override;
    // Forced: a full server load. Otherwise the cache first, then the
    // server, full exactly when the cache is empty.
    QCoro::Task<> loadAuto(bool force) override;
    // The server's groups (tags of other statuses left out), told to the
    // view; none after a failure or an unchanged answer.
    QCoro::Task<std::optional<TagDao::GroupList>> loadFromAPI(bool full) override;

private:
    int _status;
    TagManageView* _view;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
