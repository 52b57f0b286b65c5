#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/tag.h"
#include "database/tag_dao.h"

// The state of the bill's tag picker: the normal tags by group (searched
// by name in the local table), the selection of at most eight tags,
// published after every toggle, and the server fetch, at most once an hour
// while the local tables hold a group.
class BillTagsSelectState {
public:
    static constexpr int kMaxTags = 8;
    static constexpr qint64 kRefreshLifetimeMs = 3600000;

    explicit BillTagsSelectState(const QList<Tag>& initial = {});
    ~BillTagsSelectState();

    // Called after every change of what the picker shows.
    void setOnChanged(std::function<void()> changed) { _changed = std::move(changed); }
    // Given the selection after every toggle.
    void setOnSelect(std::function<void(const QList<Tag>&)> select) { _select = std::move(select); }

    const QList<Tag>& selection() const { return _selection; }
    bool isSelected(const Tag& tag) const { return _selection.contains(tag); }
    const TagDao::GroupList& groups() const { return _groups; }
    int shownCount() const { return _shownCount; }
    int matchedCount() const { return _matchedCount; }
    bool loading() const { return _loading; }

    // The local groups of normal tags whose name holds the keyword, then the
    // server check.
    QCoro::Task<> _loadData(std::optional<QString> keyword = std::nullopt);
    // The complete list from the server, silently, when due.
    QCoro::Task<> _loadFromAPI();
    void _onGetData(const TagDao::GroupList& groups, const std::optional<QString>& keyword);
    // Adds or removes the tag; a ninth tag is refused with a toast (false).
    bool toggle(const Tag& tag);
    void _selectTags();

    // A new tag without group nor colour, from the search text: true once
    // the server made it and it is stored.
    static QCoro::Task<bool> quickAddTag(QString name);

private:
    QList<Tag> _selection;
    TagDao::GroupList _groups;
    int _shownCount = 0;
    int _matchedCount = 0;
    bool _loading = false;
    std::function<void()> _changed;
    std::function<void(const QList<Tag>&)> _select;
    int _counterListener = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
