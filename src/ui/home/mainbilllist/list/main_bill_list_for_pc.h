#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "billentry/submit_bill_presenter_impl.h"
#include "ui/home/dashboard/calendar_dashboard_all.h"
#include "ui/home/dashboard/calendar_dashboard_month.h"
#include "ui/home/mainbilllist/calendar_dashboard_daily.h"

class BillListView;
class CardBgWidget;
class HomePageDataList;
class QLabel;

// The right-hand column of the desktop home: the calendar card of the home
// period (the month's days, the year's months, or the month bar alone for
// all time) over the grouped bills that the desktop home publishes in
// homeDataProvider. A click on a calendar day scrolls the list to that
// day's header; a double click opens the bill entry page on that day at the
// current time of day. The rows are a model/view list, so a period with a
// hundred thousand bills shows at once.
class MainBillListForPC : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollToDayMs = 600;
    static constexpr int kScrollToTopMs = 1000;
    // The space under the last row.
    static constexpr int kFooterHeight = 12;

    // How the list opens the bill entry page (tests look at the arguments).
    using EntryOpener = std::function<void(QWidget* context, const SubmitBillArgs& args)>;
    // None restores SubmitBillPage::open.
    static void setEntryOpenerForTests(EntryOpener opener);

    explicit MainBillListForPC(QWidget* parent = nullptr);
    ~MainBillListForPC() override;

    // Scrolls to the header of the day's group; nothing for a day without
    // bills.
    void scrollToDay(int year, int month, int day);
    // Opens the bill entry page at that date and the current time of day.
    void doubleTapDay(int year, int month, int day);
    void scrollToTop();

    BillListView* listView() const { return _list; }
    QLabel* emptyLabel() const { return _empty; }
    CardBgWidget* calendarCard() const { return _card; }
    // The calendar shown in the card: one of the three is set.
    CalendarDashBoardDaily* dailyCalendar() const { return _daily; }
    CalendarDashBoardMonth* monthCalendar() const { return _monthly; }
    CalendarDashBoardAll* allCalendar() const { return _all; }
    // The key the daily calendar is made with.
    const QString& calendarKey() const { return _calendarKey; }
    // The running scroll animation, when one runs.
    QVariantAnimation* scrollAnimation() const { return _scroll; }

    // Shows the published list again.
    void rebuild();

private:
    void _showCalendarFor(const DateFilter& filter);
    void _animateTo(int row, int durationMs, const QEasingCurve& curve);
    void _openEntry(const SubmitBillArgs& args);

    std::shared_ptr<const HomePageDataList> _shown;
    CardBgWidget* _card;
    QLabel* _empty;
    BillListView* _list;
    QPointer<CalendarDashBoardDaily> _daily;
    QPointer<CalendarDashBoardMonth> _monthly;
    QPointer<CalendarDashBoardAll> _all;
    QString _calendarKey;
    QPointer<QVariantAnimation> _scroll;
    int _dataListener = 0;
};
