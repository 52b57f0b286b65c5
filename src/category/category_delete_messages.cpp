/*
 * Puts together the sentences shown before a category is deleted and decides whether the deletion
 * may go ahead. lines joins the count and the option sentence, which both start from ownCount and
 * the number of others' bills, and canDelete judges the same inputs. The methods keep no state.
 */
#include "category/category_delete_messages.h"

#include "generated/l10n/s.h"

QString CategoryDeleteMessages::countMessage(const DeleteCategoryCheckResult& result) {
    const S& s = S::current();
    const QString blank = QStringLiteral(" ");
    const int own = ownCount(result);
    // With 3 own and 2 other bills both numbers are named; with 0 and 2 only the others' number
    // is.
    if (own > 0 && result.other > 0)
        return s.category_delete_count_prefix() + blank + QString::number(own) + blank +
               s.category_delete_my_count_suffix() + QString::number(result.other) + blank +
               s.category_delete_other_count_suffix();
    if (own == 0 && result.other > 0)
        return s.category_delete_count_prefix() + blank + QString::number(result.other) + blank +
               s.category_delete_other_count_suffix();
    // Also covers a category without bills, which is reported with the number 0.
    return s.category_delete_count_prefix() + blank + QString::number(own) + blank + s.category_delete_count_suffix();
}

QString CategoryDeleteMessages::optionMessage(const Inputs& inputs) {
    const S& s = S::current();
    const QString blank = QStringLiteral(" ");
    const int own = ownCount(inputs.result);
    const bool other = inputs.result.other > 0;
    // The other-book flag counts only once a replacement has been chosen.
    const bool elsewhere = inputs.replacementName && inputs.replacementInOtherBook;
    if (own > 0 && other && elsewhere)
        return s.category_delete_option_both_prefix() + blank + inputs.categoryName + blank +
               s.category_delete_option_both_suffix();
    if (own == 0 && other && elsewhere) return s.category_delete_option_only_other_prefix();
    // This test has to stay ahead of the last return, which dereferences replacementName. It also
    // catches others' bills while nothing is chosen, since `elsewhere` is then false.
    if (!inputs.replacementName)
        return s.category_delete_option_only_my_prefix() + blank + inputs.categoryName + blank +
               s.category_delete_option_only_my_suffix();
    return s.category_delete_option_with_category_prefix() + blank + inputs.categoryName + blank +
           s.category_delete_option_with_category_suffix() + blank + *inputs.replacementName + blank +
           s.category_delete_option_with_category_suffix2();
}

bool CategoryDeleteMessages::canDelete(const Inputs& inputs) {
    if (!inputs.replacementName) return false;
    // With a replacement in another book, 0 own and 2 other bills give false, but 1 own and 2
    // other bills give true, as does a category without bills.
    return !(ownCount(inputs.result) == 0 && inputs.result.other > 0 && inputs.replacementInOtherBook);
}

QString CategoryDeleteMessages::lines(const Inputs& inputs) {
    const QString dash = QStringLiteral("- ");
    QString text = dash + countMessage(inputs.result) + QLatin1Char('\n') + dash + optionMessage(inputs);
    if (inputs.replacementName && inputs.replacementInOtherBook)
        text += QLatin1Char('\n') + dash + S::current().category_delete_move_to_new_book();
    return text;
}
