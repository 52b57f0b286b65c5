#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "bean/category.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"

class TimeRangeStatistics;

// What the year card is made from: the year, the statistics page's figures
// of that year and its book filter.
struct ShareCardParams {
    int year = -1;
    std::shared_ptr<const TimeRangeStatistics> statistics;
    BookFilter bookFilter;
};

// One tile of the card.
struct CardDataItem {
    QString icon;
    QString value;
    QString label;
    bool operator==(const CardDataItem&) const = default;
};

// A colour theme of the card.
struct YearCardTheme {
    QString name;
    QColor mainColor;
    QColor bgColor;
    std::optional<QColor> textColor;
    QColor secondaryTextColor;
    std::optional<QColor> footerBgColor;
    std::optional<QColor> dataItemBgColor;

    static YearCardTheme _newTheme(const QString& name, const QColor& mainColor, std::optional<QColor> bgColor = std::nullopt,
                                   std::optional<QColor> textColor = std::nullopt,
                                   std::optional<QColor> footerBgColor = std::nullopt,
                                   std::optional<QColor> dataItemBgColor = std::nullopt);
    // Dark blue, green, pink, wine, red.
    static const QList<YearCardTheme>& _getThemes();
    // The theme at the index modulo the number of themes.
    static YearCardTheme getTheme(int index);
};

// The figures of one year on the card.
class YearCardConfig {
public:
    int year = 0;
    double totalIncome = 0;
    double totalSpend = 0;
    int billCount = 0;
    std::optional<Category> maxCategory;
    std::optional<Category> minCategory;
    qint64 registrationTime = 0;  // seconds
    int dayCount = 1;
    int dataMode = 1;  // 1 totals shown, 2 hidden
    double maxSpend = 0;
    double minSpend = 0;
    int recordDayCount = 0;

    // The verdict on the year.
    struct Type {
        QString icon;
        QString title;
        QString hint;
    };

    static YearCardConfig fromTimeRangeStat(int year, const TimeRangeStatistics& statistics);
    QList<CardDataItem> getItems() const;
    Type getType() const;
    // Millions compactly (1.2M) above 1,000,000, else two decimals.
    static QString _beautyValue(double amount);
};

namespace year_card {

// The year whose card the statistics header offers for that period on
// that day, or -1: a whole year not after this one, from 25 to 31
// December, or in January for an earlier year.
int shareVisibleYear(const DateFilter& filter, const QDate& today);
// The card of the params: the statistics' figures, the logged-in user's
// registration, and an installment of the year in the shown books whose
// principal and fee pass every single expense as the largest one. None
// without a logged-in user or statistics.
std::optional<YearCardConfig> loadConfig(const ShareCardParams& params);
// "Zelto-ShareCard-2024.png".
QString getSavedFileName(int year);

}  // namespace year_card
