/*
 * Decides what book cards and member rows show. Texts are read from S::current() on every call, so
 * a result holds the language of that moment. Only the tap guard has an effect beyond its return
 * value, a toast.
 */
#include "book/book_card_rules.h"

#include "bean/book_member.h"
#include "book/book_manager.h"
#include "core/functions/functions.h"
#include "generated/l10n/s.h"

namespace book_card_rules {

QList<BookLabelLook> labelsOf(const Book& book) {
    const S& s = S::current();
    QList<BookLabelLook> out;
    // The three tests are independent, so labels can add up: a hidden default book with 3 members
    // gets all of them.
    if (book.bookId == Book::kDefaultBookId) out.append({s.book_default_name(), kInitialLabelColor, false});
    if (book.membercount > 1) out.append({s.book_label_share(), kSharedLabelColor, false});
    if (book.visible != 1) out.append({s.common_hidden(), kHiddenLabelColor, false});
    return out;
}

std::optional<QString> memberCountText(const Book& book) {
    if (book.membercount < 2) return std::nullopt;
    const S& s = S::current();
    return QString::number(book.membercount) + s.common_money_space() + s.book_member_count();
}

bool hasLabelRow(const Book& book) { return !labelsOf(book).isEmpty() || memberCountText(book).has_value(); }

BookLabelLook ownerLabel() { return {S::current().book_member_role_owner(), kOwnerLabelColor, true}; }

std::optional<QString> quitButtonText(const QString& ownerId, const QString& memberUserId) {
    if (BookMember::canRemoveMember(ownerId, memberUserId)) return S::current().common_remove();
    if (BookMember::canQuitBook(ownerId, memberUserId)) return S::current().book_member_quit();
    return std::nullopt;
}

bool passCardTap(const Book& book, bool freeChoice) {
    if (freeChoice) return true;
    // Tested before the current-book check, so a tap on a hidden book explains itself even when
    // that book is the current one.
    if (book.visible != 1) {
        functions::toast(S::current().book_hide_can_not_select());
        return false;
    }
    return book.bookId != BookManager::instance().getCurrentBookId();
}

}  // namespace book_card_rules
