#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The category tree every new book of a user, and the logged-out user,
// starts with: spending and income, each with its subcategories, in English
// or in Chinese. The "Other" category of each type is the type's default
// category ("editable" 0), which cannot be deleted.
class DefaultCategories {
public:
    // True for a request whose language header asks for Chinese.
    static bool wantsChinese(const QString& languageHeader);

    // The tree as flat category records (top-level ones, each followed by
    // its subcategories) of the user and book; ids from `nextId`, or, when
    // it is null, fixed ids from 1 on (the logged-out user's tree).
    static nlohmann::ordered_json build(const QString& uid, qint64 bookId, bool chinese,
                                        const std::function<qint64()>& nextId);

    // The icons the category editor offers, in groups: {"group"} entries,
    // each followed by its icons {"icon", "name"}.
    static nlohmann::ordered_json icons(bool chinese);
};
