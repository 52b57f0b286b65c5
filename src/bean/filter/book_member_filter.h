#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "basics/change_notifier.h"
#include "bean/book_member.h"
#include "bean/filter/base_filter.h"

// The chosen members of a shared book, in the order they were chosen;
// members are the same when their user ids are.
class BookMemberFilter : public TextFilter, public ChangeNotifier {
public:
    QList<BookMember> members;

    explicit BookMemberFilter(const std::optional<BookMember>& member = std::nullopt);

    QString getKey() const override { return QStringLiteral("members"); }
    // The user ids joined by ","; empty without members.
    QString getValue() const override;

    // Appends the member unless it is there; notifies either way (not for none).
    void addMember(const std::optional<BookMember>& member);
    bool contains(const QString& userId) const { return _indexOf(userId) >= 0; }
    bool contains2(const BookMember& member) const { return contains(member.userId); }
    qsizetype _indexOf(const QString& userId) const;
    bool hasValue() const { return !members.isEmpty(); }
    QStringList asSet() const;
    void toggle(const BookMember& member);
    void copy(const BookMemberFilter* other, bool notify = true);
};
