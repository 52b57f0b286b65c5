#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "bean/bill.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "core/eventbus/base_state.h"
#include "ui/widget/sheet_title_widget.h"

class BillListView;
class EmptyListHintWidget;
class QVBoxLayout;

// The filters a filtered bill sheet is opened with.
struct BillListFilterArgs {
    QString title;
    DateFilter dateFilter;
    const BookFilter* bookFilter = nullptr;          // required; copied
    const BookMemberFilter* memberFilter = nullptr;  // none: every member; copied
    std::optional<CurrencyFilter> currencyFilter;
};

// The common base of the sheets that list the bills behind a figure of the
// statistics: the bills of a period, books, members and currency that pass
// the sheet's own test, read from the local database, shown as bill rows
// (with their dates, with the year when the period spans two years). An
// edit anywhere reloads the sheet; a deleted bill leaves it without a
// reload; new bills do not change it.
class AbsBillListByFilterState : public QWidget, public BaseState {
    Q_OBJECT
public:
    ~AbsBillListByFilterState() override;

    // Reads the local database and shows the result.
    void loadData();

    const QList<Bill>& items() const { return _items; }
    bool showYear() const { return _showYear; }
    bool loading() const { return _loading; }
    BillListView* listView() const { return _list; }
    EmptyListHintWidget* emptyView() const { return _empty; }
    // The title row's text (the caller's title unless a sheet says otherwise).
    virtual QString titleText() const { return _title; }

    std::optional<EventMap> initEventBus() override;

    // The order of a sorting sheet: by amount (largest first) or by time
    // (newest first). The order chosen last holds after every reload too.
    bool sortedByMoney() const { return _sortByMoney; }
    void _sort();

protected:
    AbsBillListByFilterState(BillListFilterArgs args, QWidget* parent);

    // The sheet's own query; none when it failed.
    virtual std::optional<QList<Bill>> loadFromDB() = 0;
    // These sheets never ask the server.
    virtual std::optional<QList<Bill>> loadFromAPI() { return QList<Bill>(); }
    // Keeps the selected members' bills, then shows the data.
    virtual void onGetData(const std::optional<QList<Bill>>& data);
    // The title row; a sheet may put its own in place.
    virtual QWidget* buildTitle();

    // listByTime over the filters with the test as the per-bill predicate.
    QList<Bill> queryByTime(const std::function<bool(const Bill&)>& test) const;
    // Builds the title row again (after a change of the sheet's mode).
    void rebuildTitle();
    void rebuild();
    // The sort button: its text names the current order.
    ActionItem sortAction(bool withSemantics) const;
    // The title, with the count in full-width parentheses from minCount bills on.
    QString countedTitle(int minCount) const;

    QString _title;
    DateFilter _dateFilter;
    BookFilter _bookFilter;
    std::unique_ptr<BookMemberFilter> _memberFilter;
    std::optional<CurrencyFilter> _currencyFilter;

    bool _sortByMoney = false;

private:
    void start();

    QList<Bill> _items;
    bool _showYear = false;
    bool _loading = true;
    bool _disposed = false;
    QVBoxLayout* _layout = nullptr;
    QWidget* _titleRow = nullptr;
    BillListView* _list = nullptr;
    EmptyListHintWidget* _empty = nullptr;
};
