#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

#include "bean/filter/date_filter.h"

class Book;
class HomePageDataList;
struct SyncState;

// The texts of the home header card for one period's bills.
struct MainHeaderTexts {
    QString balanceLabel;
    QString balanceValue;
    // "Income: ...  Expense: ..." on one line.
    QString incomeSpendLine;
    // What assistive technologies read for the whole card.
    QString accessibleName;
};

namespace home_header {

// The balance, income and spending texts of the list (none: no bills), with
// the labels of the list's period kind; money carries `currencySign`.
MainHeaderTexts headerTexts(const HomePageDataList* list, const QString& currencySign);

// The cover a header shows: logged out always the default cover picture;
// logged in the owner's chosen cover when set, else the book's own.
QString headerCover(bool loggedIn, const std::optional<QString>& chosenCover, const std::optional<Book>& currentBook);
// A cover is drawn as a picture unless it is missing or a plain marker.
bool coverHasPicture(const QString& cover);

// Whether an event's argument is a Book with the given id ("book.submit"
// for the current book); false for other payloads.
bool isBookPayload(const QVariant& argument, qint64 bookId);

// The book's name for the header and the book entries.
QString bookTitle(const std::optional<Book>& book);

// The period title of the home: "All", the year, the year and month, or
// "--" for a range of days.
QString periodTitle(const DateFilter& filter, const QLocale& locale = QLocale());

// The period one step on (+1) or back (-1): the next or previous year of a
// year, month of a month, and from anything else the month after or before
// the calendar month of `today`.
DateFilter stepPeriod(const DateFilter& period, int direction, const QDate& today);

// The sync invitation's text for the state; none once a first pull is
// recorded (lastPullTimeInSec > 0).
std::optional<QString> syncEntryText(const SyncState& state, qint64 lastPullTimeInSec);

}  // namespace home_header
