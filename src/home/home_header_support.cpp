/*
 * Builds the texts of the home header and works out its cover, period steps and sync invitation.
 * The functions keep no state: they derive their results from the arguments and the current
 * language, so a caller has to ask again when either changes. Period kinds are told apart by the
 * filter, and whatever is neither a year nor a month gets a general label or a fallback.
 */
#include "home/home_header_support.h"

#include <QDateTime>
#include <QTime>

#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

namespace home_header {

MainHeaderTexts headerTexts(const HomePageDataList* list, const QString& currencySign) {
    const S& s = S::current();
    MainHeaderTexts texts;
    QString incomeLabel;
    QString spendLabel;
    const DateFilter filter = list ? list->dateFilter : DateFilter();
    // A year with a month below 1 means the whole year. Without a positive year the general labels
    // are used.
    if (filter.year > 0 && filter.month < 1) {
        texts.balanceLabel = s.annual_balance();
        incomeLabel = s.annual_income();
        spendLabel = s.annual_spend();
    } else if (filter.year > 0 && filter.month > 0) {
        texts.balanceLabel = s.month_balance();
        incomeLabel = s.month_income();
        spendLabel = s.month_spend();
    } else {
        texts.balanceLabel = s.all_default_balance();
        incomeLabel = s.all_default_income();
        spendLabel = s.all_default_spend();
    }
    const double balance = list ? list->getYuE() : 0;
    const double income = list ? list->totalIncome() : 0;
    const double spend = list ? list->totalSpend() : 0;
    texts.balanceValue = date_utils::formatMoney(balance, -1, currencySign);
    texts.incomeSpendLine = incomeLabel + QStringLiteral(": ") + date_utils::formatMoney(income, -1, currencySign)
                            + QStringLiteral("  ") + spendLabel + QStringLiteral(": ")
                            + date_utils::formatMoney(spend, -1, currencySign);
    // Put together from the finished strings, so what is read aloud has the same labels and
    // amounts as the card.
    texts.accessibleName = s.a11y_home_header_image() + QStringLiteral(": ") + texts.balanceLabel + QLatin1Char(' ')
                           + texts.balanceValue + QLatin1Char(' ') + texts.incomeSpendLine;
    return texts;
}

QString headerCover(bool loggedIn, const std::optional<QString>& chosenCover, const std::optional<Book>& currentBook) {
    if (!loggedIn) return Book::DEFAULT_COVER();
    // Only the presence of a chosen cover counts: one that is set but empty still goes before the
    // book's own.
    if (chosenCover) return Book::coverAddress(*chosenCover);
    return currentBook ? currentBook->getCover() : Book::DEFAULT_COVER();
}

bool coverHasPicture(const QString& cover) {
    return !cover.isEmpty() && cover != QLatin1String("--") && cover != QLatin1String("-");
}

bool isBookPayload(const QVariant& argument, qint64 bookId) {
    // The cast below is valid only for a variant that holds exactly a Book, so the type is checked
    // first. Reading through constData avoids copying the book.
    if (argument.metaType() != QMetaType::fromType<Book>()) return false;
    return static_cast<const Book*>(argument.constData())->bookId == bookId;
}

QString bookTitle(const std::optional<Book>& book) {
    if (book && book->name && !book->name->isEmpty()) return book->shownName();
    return S::current().book_default_name();
}

QString periodTitle(const DateFilter& filter, const QLocale& locale) {
    if (filter.isAll()) return S::current().all();
    if (filter.isYearFilter()) {
        // January 1 only stands in for the year, since the formatter needs a full date.
        return DateTimeExtension::formattedYear(QDateTime(QDate(int(filter.year), 1, 1), QTime(0, 0)), locale);
    }
    if (filter.isMonthFilter()) {
        return DateTimeExtension::formattedMonth(QDateTime(QDate(int(filter.year), int(filter.month), 1), QTime(0, 0)),
                                                 locale);
    }
    return QStringLiteral("--");
}

DateFilter stepPeriod(const DateFilter& period, int direction, const QDate& today) {
    // Any direction that isn't negative, 0 included, steps forward, and the size of the number
    // doesn't matter.
    const int step = direction < 0 ? -1 : 1;
    if (period.isYearFilter()) return DateFilter::create(period.year + step);
    QDate first;
    if (period.isMonthFilter()) first = QDate(int(period.year), int(period.month), 1);
    else first = QDate(today.year(), today.month(), 1);
    // Date arithmetic carries the year: December 2024 plus one month gives January 2025. Starting
    // from day 1 keeps short months from shifting the day.
    const QDate moved = first.addMonths(step);
    return DateFilter::create(moved.year(), moved.month());
}

std::optional<QString> syncEntryText(const SyncState& state, qint64 lastPullTimeInSec) {
    // Checked before the sync state, so after a first pull the invitation stays away even while a
    // sync is running.
    if (lastPullTimeInSec > 0) return std::nullopt;
    if (!state.isSyncing) return S::current().sync_tap_to_start();
    // A count below 1 is left out of the text; a count of 3 is shown as "(3)...".
    if (state.count < 1) return S::current().sync_ing() + QStringLiteral("...");
    return S::current().sync_ing() + QStringLiteral("(%1)...").arg(state.count);
}

}  // namespace home_header
