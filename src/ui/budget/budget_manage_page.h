#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/filter/date_filter.h"
#include "budget/budget_manage_presenter_impl.h"

class BudgetCategoryListView;
class Category;
class DateFilterPickWidget;
class FullBudgetWidget;
class ProcessButton;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class ZTPageGuideWidget;
class ZTRefreshAppBarButton;
class ZTRefreshIndicator;
class ZTTapSurface;

// The budgets of the current book for a month or a year: the total card,
// the category budgets with their rings, the rules card; edits stay in
// memory until Save sends the whole set. Opened without a period it shows
// the current month.
class BudgetManagePage : public QWidget, public BudgetManageView {
    Q_OBJECT
public:
    // `embedded`: the desktop's content pane, which has no back arrow.
    explicit BudgetManagePage(const std::optional<DateFilter>& period = std::nullopt, bool embedded = false,
                              QWidget* parent = nullptr);
    ~BudgetManagePage() override;

    // Pushes the page.
    static void open(QWidget* context, const std::optional<DateFilter>& period = std::nullopt);

    BudgetManagePresenterImpl& presenter() { return *_presenter; }
    void onGetData(const std::optional<BudgetSetV2>& set, bool finishRefresh, bool notifyHome) override;
    void onSaveFinished(const std::optional<QList<UserBudget>>& list) override;

    // What the body shows: "loading", "login" or "list".
    QString bodyState() const;
    FullBudgetWidget* fullCard() const { return _full; }
    ZTTapSurface* categoryTitle() const { return _categoryTitle; }
    QLabel* categorySummary() const { return _categorySummary; }
    BudgetCategoryListView* categoryList() const { return _list; }
    ZTPageGuideWidget* rulesCard() const { return _rules; }
    ProcessButton* saveButton() const { return _save; }
    QWidget* saveBar() const { return _saveBar; }
    ZTRefreshAppBarButton* refreshButton() const { return _refreshButton; }
    DateFilterPickWidget* periodBar() const { return _periodBar; }
    ZTRefreshIndicator* refresher() const { return _refresher; }

    QCoro::Task<> _doRefresh();
    void _onTapFull();
    void _addCategory();
    // The limit dialog of a category; budget none for a new one.
    void _inputCategoryLimit(const std::optional<UserBudget>& budget, const Category& category, double current);
    void _onDeleteBudget(const UserBudget& budget);
    void _onTapBudget(const UserBudget& budget);
    void _showNotBudgetBills();
    void _startSave();
    void _onChangeType(const DateFilter& period);
    void _openHelp();

private:
    void _buildAppBar();
    void _redraw();
    bool _checkEditable();

    std::unique_ptr<BudgetManagePresenterImpl> _presenter;
    bool _embedded;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    bool _barWithRefresh = false;
    QPointer<ZTRefreshAppBarButton> _refreshButton;
    DateFilterPickWidget* _periodBar = nullptr;
    QStackedLayout* _stack = nullptr;
    QLabel* _loading = nullptr;
    QLabel* _login = nullptr;
    QScrollArea* _scroll = nullptr;
    ZTRefreshIndicator* _refresher = nullptr;
    FullBudgetWidget* _full = nullptr;
    ZTTapSurface* _categoryTitle = nullptr;
    QLabel* _categorySummary = nullptr;
    BudgetCategoryListView* _list = nullptr;
    ZTPageGuideWidget* _rules = nullptr;
    QWidget* _saveBar = nullptr;
    ProcessButton* _save = nullptr;
};
