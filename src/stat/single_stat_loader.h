#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "bean/asset.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/book_member.h"
#include "bean/category.h"
#include "bean/filter/date_filter.h"
#include "bean/tag.h"
#include "bean/tag_group.h"

// What the drill-down statistics are about: one category (with its
// subcategories), one tag, one tag group, one member of a shared book or
// one asset. `other` loads nothing.
struct SingleStatSubject {
    enum class Kind { category, tag, tagGroup, member, asset, other };
    Kind kind = Kind::other;
    std::optional<Category> category;
    std::optional<Tag> tag;
    std::optional<TagGroup> tagGroup;
    std::optional<BookMember> member;
    std::optional<Asset> asset;

    static SingleStatSubject ofCategory(const Category& category);
    static SingleStatSubject ofTag(const Tag& tag);
    static SingleStatSubject ofTagGroup(const TagGroup& group);
    static SingleStatSubject ofMember(const BookMember& member);
    static SingleStatSubject ofAsset(const Asset& asset);

    // The subject's name; empty when it has none.
    QString name() const;
    // "<kind title>-<name>"; empty for `other`.
    QString title() const;
};

// The bills of a subject in a period, grouped by day for a month period
// and by month otherwise, with the period they were loaded for.
struct SingleStatResult {
    std::shared_ptr<RangeBillListBase> list;
    DateFilter dateFilter;
    bool byDay() const;
};

namespace single_stat {

// Reads the logged-in user's bills of the subject from the local database.
SingleStatResult load(const SingleStatSubject& subject, const DateFilter& period);

// One cell of the drill-down header.
struct HeaderCell {
    enum class Action { none, perBillTip, periodTip, notCountSheet, notBudgetSheet };
    QString label;
    double value = 0;
    bool isCount = false;
    Action action = Action::none;
    bool commonSign = false;  // fee and coupon: the common currency sign
    QString suffix;           // after the value (images)
};

// The averages of a category subject: per bill (total / bills of its
// kind) and per month of a year or per day of a month.
struct Averages {
    int kind = 0;            // 0 spending, 1 income
    double total = 0;        // T
    qint64 count = 0;        // n
    double perBill = 0;      // A
    std::optional<double> perPeriod;
    int periodCount = 0;     // m or d
    QString periodLabel;     // "Ave monthly" / "Ave daily"
    QString unitLabel;       // "Months" / "Days"
};
std::optional<Averages> averages(const SingleStatSubject& subject, const DateFilter& period, const StatSet& total);

QList<HeaderCell> headerCells(const SingleStatSubject& subject, const DateFilter& period,
                              const RangeBillListBase& list);

// The tip lines; T in its shortest form with one decimal at least.
QStringList perBillTip(const Averages& a, const std::function<QString(double)>& format);
QStringList periodTip(const Averages& a, const std::function<QString(double)>& format);

// The kind the charts show: a category's own type; otherwise spending or
// income by which kinds the categories hold, the user's choice when both.
int chartKind(const SingleStatSubject& subject, const RangeBillListBase& list, int chosen);
bool hasBothKinds(const RangeBillListBase& list);
// The category statistics of a kind, largest first.
QList<CategoryStat> categoryStats(const RangeBillListBase& list, int kind);

}  // namespace single_stat
