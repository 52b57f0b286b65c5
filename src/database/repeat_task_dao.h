#pragma once

#include <QString>

#include "bean/repeat_task.h"
#include "database/base_dao.h"

// The table "user_repeattask": the user's recurring bills.
class RepeatTaskDao : public BaseDao<RepeatTask> {
public:
    QString getTableName() const override { return QStringLiteral("user_repeattask"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The base listing, each task's tag ids resolved to the stored tags (in
    // the order of the ids; ids without a tag are skipped). Every id costs
    // at most one lookup per call.
    List listAll(const QStringList& wheres = {}, const SqlArgs& args = {}, const QueryOptions& options = {},
                 const Filter& dbFilter = {}) const;
    // Replaces the user's stored tasks with a list from the server, in one
    // transaction; other users' tasks stay.
    void saveUserList(const QString& userId, const List& tasks) const;
};
