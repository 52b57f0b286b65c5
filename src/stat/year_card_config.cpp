/*
 * Decides when the year card is offered and builds its figures, tiles and colours. loadConfig
 * takes the figures from statistics that are already loaded through fromTimeRangeStat, then adds
 * the user's data and lets a large installment raise maxSpend. getItems turns the finished figures
 * into tiles in a fixed order, with the verdict of getType last, so it has to be called after
 * those additions.
 */
#include "stat/year_card_config.h"

#include <QSet>
#include <cmath>

#include "account/account_manager.h"
#include "bean/stat/bill_stat_item.h"
#include "bean/stat/time_range_statistics.h"
#include "bean/user.h"
#include "database/installment_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

YearCardTheme YearCardTheme::_newTheme(const QString& name, const QColor& mainColor, std::optional<QColor> bgColor,
                                       std::optional<QColor> textColor, std::optional<QColor> footerBgColor,
                                       std::optional<QColor> dataItemBgColor) {
    YearCardTheme t;
    t.name = name;
    t.mainColor = mainColor;
    // Without a background of its own a theme gets its main colour at alpha 48 of 255, about 19
    // percent.
    if (bgColor) {
        t.bgColor = *bgColor;
    } else {
        t.bgColor = mainColor;
        t.bgColor.setAlpha(48);
    }
    t.textColor = textColor;
    // The secondary colour falls back to the main colour when the theme sets no text colour, while
    // textColor itself stays empty so that a reader can tell the difference. Alpha 150 of 255 is
    // about 59 percent.
    t.secondaryTextColor = textColor.value_or(mainColor);
    t.secondaryTextColor.setAlpha(150);
    t.footerBgColor = footerBgColor;
    t.dataItemBgColor = dataItemBgColor;
    return t;
}

const QList<YearCardTheme>& YearCardTheme::_getThemes() {
    static const QList<YearCardTheme> themes = [] {
        // QColor ignores the alpha byte of a single 0xFF... number and comes out opaque, so the
        // translucent tile colour is made separately with setAlphaF.
        QColor redTile(0x22, 0x22, 0x22);
        redTile.setAlphaF(0.25);
        return QList<YearCardTheme>{
            _newTheme(QStringLiteral("darkblue"), QColor(0xFF2B71C2)),
            _newTheme(QStringLiteral("green"), QColor(0xFF68B984), std::nullopt, QColor(0xFF555555)),
            _newTheme(QStringLiteral("ping"), QColor(0xFFFF8E9E), std::nullopt, QColor(0xFF555555)),
            _newTheme(QStringLiteral("wine"), QColor(0xFF400008), QColor(0xFFFFDAD2)),
            _newTheme(QStringLiteral("red"), QColor(0xFFFFFFFF), QColor(0xFFC20C0C), std::nullopt, QColor(0xFF333333), redTile),
        };
    }();
    return themes;
}

YearCardTheme YearCardTheme::getTheme(int index) {
    const QList<YearCardTheme>& themes = _getThemes();
    const int n = int(themes.size());
    // In C++ the remainder of a negative number is negative or zero, so n is added and the
    // remainder taken again. With five themes, index 7 gives 2, and -1 gives -1, then 4, the last
    // theme.
    return themes.at(((index % n) + n) % n);
}

YearCardConfig YearCardConfig::fromTimeRangeStat(int year, const TimeRangeStatistics& statistics) {
    YearCardConfig c;
    c.year = year;
    c.totalIncome = statistics.getTotalIncome();
    c.totalSpend = statistics.getTotalSpend();
    c.billCount = int(statistics.bills.size());
    // First and last stand for the largest and smallest category only while the list arrives
    // sorted with the largest first. A single category fills both.
    if (statistics.spendCateStats && !statistics.spendCateStats->isEmpty()) {
        c.maxCategory = statistics.spendCateStats->first().cateName;
        c.minCategory = statistics.spendCateStats->last().cateName;
    }
    std::optional<double> maxSpend;
    std::optional<double> minSpend;
    QSet<QString> days;
    for (const Bill& bill : statistics.bills) {
        // Added before the spending test, so a day with nothing but income counts as recorded. The
        // set counts several bills of one day once.
        days.insert(date_utils::time2Date(bill.time));
        if (!bill.isAllSpend()) continue;
        const double a = BillStatItem::fromBill(bill).statSet.totalSpend();
        // Amounts of zero or less are left out of both extremes: bills of 30, 0 and 12 give a
        // largest of 30 and a smallest of 12. Without a positive expense both end as 0.
        if (!(a > 0)) continue;
        if (!maxSpend || a > *maxSpend) maxSpend = a;
        if (!minSpend || a < *minSpend) minSpend = a;
    }
    c.maxSpend = maxSpend.value_or(0);
    c.minSpend = minSpend.value_or(0);
    c.recordDayCount = int(days.size());
    return c;
}

QString YearCardConfig::_beautyValue(double amount) {
    // The size is tested without its sign, so -2,500,000 is written compactly too, while exactly
    // 1,000,000 still gets the full form.
    if (std::fabs(amount) > 1'000'000) return date_utils::formatChartValue(amount, 1, false);
    return date_utils::formatMoney(amount, -1, QString(), 2, false, std::nullopt);
}

YearCardConfig::Type YearCardConfig::getType() const {
    const S& s = S::current();
    // An income of 50,000 against spending of 42,000 gives 8,000, which lies between the two
    // limits and gets the middle verdict.
    const double d = totalIncome - totalSpend;
    // A surplus of exactly 10,000 counts as wealthy, as a deficit of
    // exactly 10,000 counts as struggling.
    if (d >= 10'000)
        return {QStringLiteral("assets/share/year_card_type_rich.png"), s.share_card_type_rich(), s.share_card_type_rich_hint()};
    if (d <= -10'000)
        return {QStringLiteral("assets/share/year_card_type_poor.png"), s.share_card_type_poor(), s.share_card_type_poor_hint()};
    return {QStringLiteral("assets/share/year_card_type_zero.png"), s.share_card_type_zero(), s.share_card_type_zero_hint()};
}

QList<CardDataItem> YearCardConfig::getItems() const {
    const S& s = S::current();
    QList<CardDataItem> items;
    if (totalSpend >= 0 && dataMode == 1)
        items.append({QStringLiteral("assets/share/year_card_spend.png"), _beautyValue(totalSpend), s.total_spend()});
    if (totalIncome >= 0 && dataMode == 1)
        items.append({QStringLiteral("assets/share/year_card_income.png"), _beautyValue(totalIncome), s.total_income()});
    if (maxCategory)
        items.append({QStringLiteral("assets/share/year_card_max_category3.png"), maxCategory->name.value_or(QString()),
                      s.share_card_max_category()});
    if (minCategory)
        items.append({QStringLiteral("assets/share/year_card_min_category2.png"), minCategory->name.value_or(QString()),
                      s.share_card_min_category()});
    // These two tiles and the verdict are added whatever the figures are, so a card without
    // categories, bills or shown totals still has three tiles. With everything present and
    // dataMode 1 it has nine.
    items.append({QStringLiteral("assets/share/year_card_max_spend.png"), _beautyValue(maxSpend), s.share_card_max_spend()});
    items.append({QStringLiteral("assets/share/year_card_min_spend.png"), _beautyValue(minSpend), s.share_card_min_spend()});
    if (billCount > 0)
        items.append({QStringLiteral("assets/share/year_card_count.png"),
                      QString::number(billCount) + s.search_page_count_suffix(), s.share_card_bill_count()});
    if (recordDayCount > 0)
        items.append({QStringLiteral("assets/share/year_card_record2.png"),
                      QString::number(recordDayCount) + s.register_day_suffix(), s.share_card_record_daycount()});
    const Type type = getType();
    items.append({type.icon, type.title, type.hint});
    return items;
}

namespace year_card {

int shareVisibleYear(const DateFilter& filter, const QDate& today) {
    if (!filter.isYearFilter() || filter.year > today.year()) return -1;
    const int y = int(filter.year);
    // On 10 January 2025 a 2024 filter gives 2024 and a 2025 filter gives -1. On 27 December 2024
    // the next test passes 2024 and also earlier years.
    if (today.month() == 1) return y < today.year() ? y : -1;
    if (today.month() == 12 && today.day() >= 25) return y;
    return -1;
}

std::optional<YearCardConfig> loadConfig(const ShareCardParams& params) {
    const std::optional<User>& user = AccountManager::instance().user();
    if (!user || !params.statistics) return std::nullopt;
    YearCardConfig config = YearCardConfig::fromTimeRangeStat(params.year, *params.statistics);
    config.registrationTime = user->time.value_or(0);
    // dayCount is called on a copy, so the user held by the account manager stays untouched. The
    // result is raised to at least 1.
    User copy = *user;
    config.dayCount = std::max(1, copy.dayCount());
    std::optional<double> largest;
    for (const auto& plan : InstallmentDao().listByYear(AccountManager::instance().getLoginUserId(), params.year)) {
        // The book of a plan is known only through its category, so a plan without one can't be
        // matched to the filter and is skipped.
        if (!plan || !plan->data || !plan->data->category) continue;
        const Category& category = *plan->data->category;
        // A category without a book id counts as belonging to the default book.
        if (!params.bookFilter.contains(category.bookId.value_or(Book::kDefaultBookId))) continue;
        const double total = plan->totalMoney + plan->totalFee;
        if (!largest || total > *largest) largest = total;
    }
    // A plan of 1,200 with a fee of 60 counts as 1,260: it replaces a largest expense of 900 but
    // not one of 1,500. Only maxSpend changes; the total and the smallest expense stay as the
    // statistics gave them.
    if (largest && config.maxSpend < *largest) config.maxSpend = *largest;
    return config;
}

QString getSavedFileName(int year) { return QStringLiteral("Zelto-ShareCard-%1.png").arg(year); }

}  // namespace year_card
