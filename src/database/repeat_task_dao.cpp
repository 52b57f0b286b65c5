/*
 * Lists recurring bills with their tags filled in, and replaces them per user. Tasks store tag ids
 * alone, so listing looks the tags up after the base class has read the rows.
 */
#include "database/repeat_task_dao.h"

#include <QHash>

#include "database/dao_row_reader.h"
#include "database/tag_dao.h"

RepeatTaskDao::Ptr RepeatTaskDao::parseFromDB(const DbRow& row) const {
    return sharedRecordOf(RepeatTask::fromJson(row));
}

RepeatTaskDao::List RepeatTaskDao::listAll(const QStringList& wheres, const SqlArgs& args,
                                           const QueryOptions& options, const Filter& dbFilter) const {
    // The base class must be named, or this method would call itself.
    List tasks = BaseDao<RepeatTask>::listAll(wheres, args, options, dbFilter);
    const TagDao tags;
    QHash<QString, TagDao::Ptr> seen;  // found and missing (null) tags alike
    for (const Ptr& task : tasks) {
        if (!task->data || !task->data->tags || task->data->tags->isEmpty()) continue;
        for (const QString& id : *task->data->tags) {
            auto it = seen.find(id);
            // A missing tag is remembered as null, so it is not looked up again. Tasks with tags
            // a, b and b, c cost three lookups.
            if (it == seen.end()) it = seen.insert(id, tags.findById(id));
            if (*it) task->data->tagList.append(**it);
        }
    }
    return tasks;
}

void RepeatTaskDao::saveUserList(const QString& userId, const List& tasks) const {
    replaceAll({QStringLiteral("userid")}, {userId}, tasks);
}
