#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "database/tag_dao.h"

// The order of the tag groups, or of one group's tags, while the user sorts
// them: moved rows mark the order changed; saving sends the ids in order to
// the server ("tag/reordergroup" or "tag/reordertag") and, once it took
// them, stores each record's position as its sort value and moves the three
// refresh counters. A refused save changes nothing stored and can be tried
// again.
class TagSortPresenterImpl {
public:
    // One row: a group or a tag.
    struct Row {
        QString id;
        QString name;
        std::optional<QString> color;  // a tag's colour text
    };

    // The user's stored groups (the ungrouped one is not among them).
    static std::unique_ptr<TagSortPresenterImpl> forGroups();
    // The user's tags of the group, of every status; none or the empty text
    // for the tags without a group.
    static std::unique_ptr<TagSortPresenterImpl> forTags(const std::optional<QString>& groupId);
    ~TagSortPresenterImpl();

    bool sortsGroups() const { return _groupsMode; }
    // Reads the list from the local tables.
    void _loadList();
    QList<Row> rows() const;
    int count() const { return int(_groupsMode ? _groups.size() : _tags.size()); }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }

    // Moves the row `from` to the position `to`; false (nothing changes) for
    // a row or position outside the list, or no move.
    bool move(int from, int to);
    // True once the server and the local tables took the order; the save
    // runs to its end when the page goes meanwhile.
    QCoro::Task<bool> save();

private:
    TagSortPresenterImpl(bool groupsMode, std::optional<QString> groupId);
    static QCoro::Task<bool> saveWork(QString user, QStringList ids, bool groupsMode, TagDao::GroupList groups,
                                      TagDao::List tags);

    bool _groupsMode;
    std::optional<QString> _groupId;
    TagDao::GroupList _groups;
    TagDao::List _tags;
    bool _changed = false;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
