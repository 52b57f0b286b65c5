#pragma once

#include <QString>
#include <optional>

#include "core/network/parser/delete_category_check_result_parser.h"

// The texts and rules of the delete check page, without widgets: how many
// bills the category holds, what deleting it will do with them, and
// whether it can be deleted with the chosen replacement.
class CategoryDeleteMessages {
public:
    struct Inputs {
        DeleteCategoryCheckResult result;
        QString categoryName;
        std::optional<QString> replacementName;  // none while not chosen
        bool replacementInOtherBook = false;
    };

    // The user's own bills: the server's count and the local ones that
    // wait for the push.
    static int ownCount(const DeleteCategoryCheckResult& result) { return result.count + result.pending; }
    static QString countMessage(const DeleteCategoryCheckResult& result);
    static QString optionMessage(const Inputs& inputs);
    // False while no replacement is chosen, and when only others' bills
    // would have to move into another book (only they can move them).
    static bool canDelete(const Inputs& inputs);
    // The lines under the rows, each beginning with "- ".
    static QString lines(const Inputs& inputs);
};
