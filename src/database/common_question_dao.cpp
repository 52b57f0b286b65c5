/*
 * Reads help questions from rows and searches them by title or keywords.
 */
#include "database/common_question_dao.h"

CommonQuestionDao::Ptr CommonQuestionDao::parseFromDB(const DbRow& row) const {
    std::optional<CommonQuestion> q = CommonQuestion::fromJson(row);
    return q ? std::make_shared<CommonQuestion>(std::move(*q)) : nullptr;
}

CommonQuestionDao::List CommonQuestionDao::search(const QString& keyword) const {
    // An empty keyword would give the pattern "%%", which matches any text.
    if (keyword.isEmpty()) return {};
    const QString pattern = QLatin1Char('%') + escapeKeyword(keyword) + QLatin1Char('%');
    const QString like = escapeValue();
    // arg() fills both %1 markers with the same escape suffix, while the pattern is bound twice.
    return listAll({QStringLiteral("(title LIKE ?%1 OR keywords LIKE ?%1)").arg(like)}, {pattern, pattern},
                   QueryOptions{.whereEquals = false});
}
