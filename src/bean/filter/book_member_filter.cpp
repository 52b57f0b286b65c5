/*
 * Keeps a list of chosen members keyed by user id and tells listeners when it may have changed.
 * addMember and toggle look the id up first, so neither adds an id twice.
 */
#include "bean/filter/book_member_filter.h"

#include <QStringList>

BookMemberFilter::BookMemberFilter(const std::optional<BookMember>& member) { addMember(member); }

QString BookMemberFilter::getValue() const { return asSet().join(QLatin1Char(',')); }

void BookMemberFilter::addMember(const std::optional<BookMember>& member) {
    if (!member) return;
    if (!contains(member->userId)) members.append(*member);
    notifyListeners();
}

// A linear scan; -1 for an unknown id is what contains and toggle test for.
qsizetype BookMemberFilter::_indexOf(const QString& userId) const {
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members.at(i).userId == userId) return i;
    }
    return -1;
}

QStringList BookMemberFilter::asSet() const {
    QStringList ids;
    ids.reserve(members.size());
    for (const BookMember& m : members) ids.append(m.userId);
    return ids;
}

void BookMemberFilter::toggle(const BookMember& member) {
    const qsizetype i = _indexOf(member.userId);
    if (i >= 0) {
        members.removeAt(i);
    } else {
        members.append(member);
    }
    notifyListeners();
}

// A null source leaves the members alone and notifies nobody, even with notify set.
void BookMemberFilter::copy(const BookMemberFilter* other, bool notify) {
    if (!other) return;
    members = other->members;
    if (notify) notifyListeners();
}
