#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/budget_set_v2.h"
#include "bean/filter/date_filter.h"

class Book;
class Category;

// What the budgets page shows of its presenter's work.
class BudgetManageView {
public:
    virtual ~BudgetManageView() = default;
    // A load arrived and is in the presenter's set (set is none when a
    // server load failed and the old set stays); finishRefresh stops the
    // refresh spinners; notifyHome means the home budget module was told.
    virtual void onGetData(const std::optional<BudgetSetV2>& set, bool finishRefresh, bool notifyHome) = 0;
    // A save ended: the budgets the server kept, or none when it failed.
    virtual void onSaveFinished(const std::optional<QList<UserBudget>>& list) = 0;
};

// The budgets of the current book for one month or year. Edits change an
// in-memory set only; Save sends the whole set to the server
// ("budget/submitv2") and writes just the server's reply to the local
// table. Loads read the local table first and ask the server when the
// period's refresh mark ran out; while the set holds unsaved edits a
// server load is set aside and its mark dropped, so the next refresh asks
// again. Logged out, nothing is editable and no server is called.
class BudgetManagePresenterImpl {
public:
    // How an edit ended.
    enum class Edit {
        Changed,       // the set changed; the page is editing
        Refused,       // a toast told why; nothing changed
        AskOverTotal,  // the category sum would pass the total: confirm, then finalAddCategory
    };

    // A period that is neither a month nor a year opens the current month.
    explicit BudgetManagePresenterImpl(BudgetManageView* view, const std::optional<DateFilter>& period = std::nullopt);
    ~BudgetManagePresenterImpl();
    void detachView() { _view = nullptr; }

    const DateFilter& period() const { return _period; }
    const BudgetSetV2& set() const { return _set; }
    bool loaded() const { return _loaded; }
    bool editing() const { return _editing; }
    bool saving() const { return _saving; }
    bool userRefresh() const { return _userRefresh; }
    bool isLoggedIn() const;
    // The refresh button asks the server directly.
    void setUserRefresh(bool on) { _userRefresh = on; }

    // The page's refresh: from the server once a set was shown, else the
    // local table first.
    QCoro::Task<> doRefresh();
    // The local set of the period at once, then the server's when its mark
    // ran out (not awaited: the server's set arrives later).
    QCoro::Task<> refreshAuto(DateFilter period, Book book);
    static bool needRefreshFromAPI(const DateFilter& period, const Book& book);
    QCoro::Task<> refreshByUser(DateFilter period);
    static QCoro::Task<std::optional<BudgetSetV2>> loadBudgetFromAPI(DateFilter period);
    // Sends the set; false when a save is under way, nobody is logged in or
    // the server or the local table refused.
    QCoro::Task<bool> saveBudget();

    // Edits are open to the logged-in user on every book, own or shared.
    bool checkEditable() const;
    // The limit typed for a category: not above 0 refuses a new budget and
    // deletes an existing one; otherwise adds or changes it, asking first
    // (once per page) when the category sum would pass the total.
    Edit inputCategoryLimit(const std::optional<UserBudget>& budget, const Category& category, double current,
                            const QString& text);
    // Adds or changes the category's budget with what the period's bills
    // spent in it.
    Edit finalAddCategory(const Category& category, double value);
    Edit deleteBudget(const UserBudget& budget);
    // The total typed: at least the category sum, else refused.
    Edit inputFullLimit(const QString& text);
    // A new period: unsaved edits are dropped with the next load, which
    // reads the local table first.
    void changePeriod(const DateFilter& period);

    // The total limit, 0 without a total budget.
    double fullLimit() const;

private:
    void _onGetData(std::optional<BudgetSetV2> set, bool finishRefresh, bool notifyHome);

    BudgetManageView* _view;
    DateFilter _period;
    BudgetSetV2 _set;
    bool _loaded = false;
    bool _editing = false;
    bool _saving = false;
    bool _overTotalTipShown = false;
    bool _userRefresh = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

namespace budget_manage {

// The period the page opens with: a month or year filter is copied, any
// other kind gives the current month.
DateFilter startPeriod(const std::optional<DateFilter>& period);

}  // namespace budget_manage
