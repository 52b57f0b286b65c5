#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "database/tag_dao.h"

// What a page of tags is told by its presenter.
class TagManageView {
public:
    virtual ~TagManageView() = default;
    // The groups of the local tables.
    virtual void onGetDataFromCache(const TagDao::GroupList& groups) = 0;
    // The groups of a complete server list, in the reply's order.
    virtual void onGetDataFromApi(const TagDao::GroupList& groups) = 0;
};

// Loads the user's tags of one status for a page.
class TagManagePresenter {
public:
    virtual ~TagManagePresenter() = default;
    virtual TagDao::GroupList loadFromCache() = 0;
    virtual QCoro::Task<> loadAuto(bool force) = 0;
    virtual QCoro::Task<std::optional<TagDao::GroupList>> loadFromAPI(bool full) = 0;
};
