#pragma once

#include <QString>

#include "bean/common_question.h"
#include "database/base_dao.h"

// The help centre's questions, "common_question": filled from the built-in
// questions file, read and searched by the help page. The table has no key;
// rows keep the order they were written in.
class CommonQuestionDao : public BaseDao<CommonQuestion> {
public:
    QString getTableName() const override { return QStringLiteral("common_question"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The questions whose title or keywords contain the keyword as typed
    // (wildcards and quotes match themselves; ASCII letters without regard
    // to case), in stored order; none for an empty keyword.
    List search(const QString& keyword) const;
};
