#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

#include "bean/bill.h"
#include "bean/filter/base_filter.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/time_range_statistics.h"

// Turns the local bills of a period into statistics: the totals, a series
// by day, month or year with its average row, the spending and income
// categories of the two-level tree with their sub-categories and the
// special rows (fees, reimbursement and refund differences), and one entry
// per member. It reads the local database only and keeps nothing between
// calls; make a fresh helper for every call. Result lists keep the order in
// which their entries first occurred; callers sort with prepare().
class LocalStatHelper {
public:
    // Ids of the special rows.
    static constexpr qint64 kFeeId = 10021;
    static constexpr qint64 kBaoxiaoSpendId = 10022;
    static constexpr qint64 kBaoxiaoIncomeId = 20022;
    static constexpr qint64 kRefundSpendId = 10023;
    static constexpr qint64 kRefundIncomeId = 20023;
    // Spending and income of bills without a category the rows can show:
    // the interest of debts and loans, and every other such bill, so that
    // the rows add up to the period's totals.
    static constexpr qint64 kInterestSpendId = 10024;
    static constexpr qint64 kInterestIncomeId = 20024;
    static constexpr qint64 kUncategorisedSpendId = 10025;
    static constexpr qint64 kUncategorisedIncomeId = 20025;

    // The statistics page's road: picks the date, book, member and currency
    // filters out of the list by kind (absent entries and other kinds are
    // skipped; the last of a kind wins), reads the period's bills of the
    // books once per book, keeps those of the chosen members (all without
    // members) in the chosen currency (all without one), and builds the
    // statistics. `allCurrencies` lists the source currencies of the kept
    // members' bills before the currency filter. No date filter, no book
    // filter or no chosen book: an empty result, nothing read. Database
    // errors are thrown. The result's bills hold what the statistics read
    // of them (BillStatReader): no remark, assets or tags.
    TimeRangeStatistics stat(const QList<const TextFilter*>& filters);

    // The statistics of bills the caller holds (which become `bills`).
    TimeRangeStatistics processStat(const DateFilter& dateFilter, const BookFilter& bookFilter,
                                    const CurrencyFilter* currencyFilter, QList<Bill> bills);
    // The same statistics of bills the caller keeps, read in place and not
    // copied: `bills` of the result stays empty. The pointers must not be null.
    TimeRangeStatistics processStat(const DateFilter& dateFilter, const BookFilter& bookFilter,
                                    const CurrencyFilter* currencyFilter, QList<const Bill*> bills);

    // The average of a total over count periods (plain spending and plain
    // income only); none for a count below 1.
    static std::optional<StatSet> getAverageStatSet(const StatSet& total, qint64 count);

    // Appends a special row of that id when the amount is above 0; its
    // amount is held as plain spending, in the income list too.
    static void addSpecialTypeCategoryStat(QList<CategoryStat>& list, double amount, qint64 id, const QString& name,
                                           const QString& iconFile);

private:
    // A map that keeps its entries in insertion order.
    // Positions by id: a slot per low bits of the id in front of the hash,
    // as bills name a few dozen categories in no order.
    struct IdPositions {
        static constexpr size_t kSlots = 64;
        QHash<qint64, qsizetype> index;
        std::array<std::pair<qint64, qsizetype>, kSlots> recent = _emptySlots();
        // The position of the id, -1 when it has none.
        qsizetype find(qint64 id);
        void insert(qint64 id, qsizetype position);

    private:
        static std::array<std::pair<qint64, qsizetype>, kSlots> _emptySlots();
    };
    struct CateMap {
        IdPositions index;
        QList<CategoryStat> stats;
        // The stat of the id, made of category() when missing.
        template <typename MakeCategory>
        CategoryStat& getOrCreate(qint64 id, const MakeCategory& category);
    };
    struct SubMaps {
        IdPositions index;  // parent id to the position in maps
        QList<CateMap> maps;
        CateMap& forParent(qint64 parentId);
    };

    // The work of both processStat forms, on bills already in time order.
    TimeRangeStatistics _processSorted(const DateFilter& dateFilter, const BookFilter& bookFilter,
                                       const CurrencyFilter* currencyFilter, const QList<const Bill*>& bills);
    // Whether the bill's category took the amount.
    bool _processCateStat(const Bill& bill, double amount, CateMap& parents, SubMaps& subs);
    static CategoryStat& __process_single_cate_stat(const Bill& bill, double amount, CateMap& map);
    static Category _buildEmptyParentCategory(qint64 parentId, qint64 billType);
    static void _outputSubCateList(CateMap& parents, SubMaps& subs);
    // The member of a bill, its id and name set from the bill.
    MemberStat& _memberOf(const QString& userId, const std::optional<QString>& userName);
    std::optional<Category> _parentCategory(const Bill& bill, qint64 parentId);

    QHash<qint64, std::optional<Category>> _parentCache;
    QHash<QString, qsizetype> _memberIndex;
    QList<MemberStat> _members;
    qsizetype _lastMember = -1;
    QString _lastMemberUserId;
    std::optional<QString> _lastMemberUserName;
    QString _loginUserId;
    std::optional<QString> _loginUserName;
};
