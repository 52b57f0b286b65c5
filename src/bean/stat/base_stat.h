#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/category.h"
#include "bean/stat/stat_set.h"
#include "bean/tag.h"

// A statistics record: the sums of the bills of one category, tag, member
// or period.
class BaseStat {
public:
    StatSet statSet;

    virtual ~BaseStat() = default;

    // billType 0: spending; 1: income; otherwise spending when above 0,
    // else income.
    double getValue(int billType = -2) const;
};

class CategoryStat : public BaseStat {
public:
    std::optional<Category> cateName;  // the category counted
    std::optional<QList<CategoryStat>> subList;
    double selfValue = 0;  // booked on a top-level category that has subcategories

    CategoryStat() = default;
    explicit CategoryStat(std::optional<Category> category) : cateName(std::move(category)) {}

    // The category's name; empty without one.
    QString title() const;
    bool hasSubList() const { return subList && !subList->isEmpty(); }
    void addSelfValue(double v);
    QString toString() const;
};

class TagStat : public BaseStat {
public:
    Tag tag;

    TagStat() = default;
    explicit TagStat(Tag tag) : tag(std::move(tag)) {}
    QString toString() const;
};

class MemberStat : public BaseStat {
public:
    QString userid;
    QString userName;
};

// The sums of one period, or their average over several periods.
class TimeGroupStat : public BaseStat {
public:
    bool isAverage = false;
    qint64 averageCount = 0;  // periods the average is taken over
};

class DayStat : public TimeGroupStat {
public:
    QString label;
    qint64 time = -1;  // a moment of the day; -1 for the average
};

class MonthStat : public TimeGroupStat {
public:
    QString label;
    qint64 month = -1;  // 1 to 12; -1 for the average
    QString toString() const;
};

class YearStat : public TimeGroupStat {
public:
    QString label;
    qint64 year = -1;  // -1 for the average
    QString toString() const;
};
