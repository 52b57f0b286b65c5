/*
 * Shows and edits the budgets of one period; the presenter holds the set, the period and the
 * login, editing and saving state. Handlers change the presenter and then call _redraw, which
 * copies its state into the widgets. Loading runs through _doRefresh and reports to onGetData,
 * saving starts in _startSave and reports to onSaveFinished. Handlers that edit go through
 * _checkEditable first, and the callbacks handed to child widgets and dialogs hold the page by
 * QPointer, as they may run after it is gone. The app bar is replaced as a whole when its period
 * or its refresh button has to change.
 */
#include "ui/budget/budget_manage_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "bean/book.h"
#include "bean/category.h"
#include "bean/filter/book_filter.h"
#include "book/book_manager.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "core/functions/functions.h"
#include "ui/account/login_page.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/bill/list/bill_list_by_category_sheet.h"
#include "ui/bill/list/bill_list_by_filter_sheets.h"
#include "ui/budget/budget_widgets.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/goto/goto_handler.h"
#include "ui/statistics/widget/date_filter_pick_widget.h"
#include "ui/widget/date_picker_title_widget.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_page_guide_widget.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

constexpr int kBudgetPageMargin = 12;
constexpr int kBudgetContentMaxWidth = 760;

// A limit as its dialog's field starts with: never grouped, so that an edit
// of it is read back as shown.
QString budgetPageMoney(double value) { return ZTMoneyFormatter::inputText(value); }

// Returns a copy, so a later switch of the current book does not alter what a caller holds. With
// no current book it is an unnamed one with the default id, so callers always have an id to work
// with.
Book budgetPageBook() {
    const std::optional<Book>& book = BookManager::instance().currentBook();
    return book ? *book : Book(Book::kDefaultBookId, QString());
}

// The content column, at most kBudgetContentMaxWidth wide and centred.
class BudgetPageContent : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // At a width of 1000 each side gets (1000 - 760) / 2 = 120; at 700 the half difference is
        // -30, so the minimum of 12 wins. The layout has to be set before the first resize event,
        // since it is used here without a check.
        const int side = std::max(kBudgetPageMargin, (width() - kBudgetContentMaxWidth) / 2);
        layout()->setContentsMargins(side, kBudgetPageMargin, side, kBudgetPageMargin);
    }
};

}  // namespace

// The order of construction matters: the app bar needs _column and _scroll, the theme callback
// needs the scroll area's content widget, and _redraw touches nearly every member, so it comes
// after all of them.
BudgetManagePage::BudgetManagePage(const std::optional<DateFilter>& period, bool embedded, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<BudgetManagePresenterImpl>(this, period)), _embedded(embedded) {
    setObjectName(QStringLiteral("BudgetManagePage"));
    setAutoFillBackground(true);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    QPointer<BudgetManagePage> self(this);
    DateFilterPickWidget::Params params;
    params.dateFilter = _presenter->period();
    params.bookFilter = BookFilter(budgetPageBook());
    params.expand = true;
    params.onChanged = [self](const DateFilter& filter) {
        if (self) self->_onChangeType(filter);
    };
    _periodBar = new DateFilterPickWidget(std::move(params), this);
    _periodBar->setObjectName(QStringLiteral("BudgetPeriodBar"));

    auto* stackHost = new QWidget(this);
    _stack = new QStackedLayout(stackHost);
    _loading = new QLabel(S::current().budget_manage_title(), stackHost);
    _loading->setAlignment(Qt::AlignCenter);
    // The order of the three additions to the stack is fixed: loading is 0, the login panel 1 and
    // the refresh indicator around the list 2. _redraw selects them by these numbers.
    _stack->addWidget(_loading);
    auto* loginPanel = new QWidget(stackHost);
    loginPanel->setObjectName(QStringLiteral("BudgetLoginHint"));
    auto* loginColumn = new QVBoxLayout(loginPanel);
    loginColumn->addStretch(1);
    _login = new QLabel(S::current().login_check_not(), loginPanel);
    _login->setAlignment(Qt::AlignCenter);
    _login->setWordWrap(true);
    loginColumn->addWidget(_login);
    loginColumn->addSpacing(12);
    auto* loginButton = new ZTButtonCommon(S::current().login_tip_now(), [self] {
        if (self) gotoPage(self, new LoginPage());
    }, QIcon(), loginPanel);
    loginButton->setObjectName(QStringLiteral("BudgetLogin"));
    loginColumn->addWidget(loginButton, 0, Qt::AlignHCenter);
    loginColumn->addStretch(2);
    _stack->addWidget(loginPanel);

    _scroll = new QScrollArea(stackHost);
    _scroll->setObjectName(QStringLiteral("BudgetScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new BudgetPageContent(_scroll);
    content->setObjectName(QStringLiteral("BudgetContent"));
    auto* body = new QVBoxLayout(content);
    body->setSpacing(0);
    _full = new FullBudgetWidget([self] { if (self) self->_onTapFull(); },
                                 [self] { if (self) self->_showNotBudgetBills(); }, content);
    body->addWidget(_full);
    body->addSpacing(12);

    _categoryTitle = new ZTTapSurface(content);
    _categoryTitle->setObjectName(QStringLiteral("BudgetCategoryTitle"));
    _categoryTitle->setBackground([] { return base::theme().cardColor; });
    _categoryTitle->setOnTap([self] { if (self) self->_addCategory(); });
    auto* titleRow = new QHBoxLayout(_categoryTitle);
    titleRow->setContentsMargins(16, 14, 16, 14);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(6);
    titleColumn->addWidget(new BudgetTitleWidget(S::current().budget_category(), _categoryTitle));
    _categorySummary = new QLabel(_categoryTitle);
    _categorySummary->setObjectName(QStringLiteral("BudgetCategorySummary"));
    _categorySummary->setWordWrap(true);
    titleColumn->addWidget(_categorySummary);
    titleRow->addLayout(titleColumn, 1);
    auto* plus = new QLabel(_categoryTitle);
    titleRow->addWidget(plus, 0, Qt::AlignVCenter);
    body->addWidget(_categoryTitle);

    BudgetCategoryListView::Actions actions;
    actions.onTap = [self](const UserBudget& b) { if (self) self->_onTapBudget(b); };
    // A budget without a category is not editable here, because the limit dialog needs a category
    // to hand to the presenter. The present limit goes along as the dialog's starting value.
    actions.onEdit = [self](const UserBudget& b) {
        if (self && b.category) self->_inputCategoryLimit(b, *b.category, b.money);
    };
    actions.onDelete = [self](const UserBudget& b) { if (self) self->_onDeleteBudget(b); };
    _list = new BudgetCategoryListView(std::move(actions), content);
    body->addWidget(_list);

    const S& s = S::current();
    _rules = new ZTPageGuideWidget(s.budget_rules(), QStringLiteral("show_budget_guide2"),
                                   {s.budget_tip_1(), s.budget_tip_copy(), s.budget_tip_2(), s.budget_tip_5()},
                                   QMargins(0, 12, 0, 24), content);
    body->addWidget(_rules);
    body->addStretch(1);
    _scroll->setWidget(content);

    // The indicator wraps the scroll area, so it is the indicator and not _scroll that goes into
    // the stack. The task it runs is _doRefresh, the same one the app bar button starts.
    _refresher = new ZTRefreshIndicator(_scroll, [self]() -> QCoro::Task<> {
        if (self) co_await self->_doRefresh();
    }, true, stackHost);
    _stack->addWidget(_refresher);

    _saveBar = new QWidget(this);
    _saveBar->setObjectName(QStringLiteral("BudgetSaveBar"));
    auto* saveRow = new QHBoxLayout(_saveBar);
    saveRow->setContentsMargins(16, 10, 16, 16);
    _save = new ProcessButton(S::current().common_save(), [self] { if (self) self->_startSave(); }, {}, _saveBar);
    _save->setObjectName(QStringLiteral("BudgetSave"));
    saveRow->addWidget(_save);

    // The column is still empty here, so the bar is inserted at index 0 and the rows added next
    // follow below it. Later calls swap the bar in place.
    _buildAppBar();
    _column->addWidget(_periodBar);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("BudgetPeriodLine"));
    _column->addWidget(line);
    _column->addWidget(stackHost, 1);
    _column->addWidget(_saveBar);

    base::followTheme(this, [this, line, plus] {
        const ThemeData& theme = base::theme();
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, theme.scaffoldBackground);
        setPalette(palette);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(theme.dividerColor.name(QColor::HexArgb)));
        base::styleLabel(_loading, theme.titleMedium);
        base::styleLabel(_login, theme.bodyMedium.size, 0, theme.hintColor);
        base::styleLabel(_categorySummary, theme.bodySmall.size, 0, theme.hintColor);
        // The plus sign is a picture with its colour drawn in, so a new theme needs a new picture;
        // a palette change alone would not reach it.
        plus->setPixmap(base::glyphPicture(base::Glyph::Plus, 22, theme.textSubtitle));
        // Palettes, not style sheets: a sheet here would reach every label
        // below and undo their theme colours.
        for (QWidget* w : {static_cast<QWidget*>(_scroll->viewport()), _scroll->widget()}) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, theme.scaffoldBackground);
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
        QPalette bar = _saveBar->palette();
        bar.setColor(QPalette::Window, theme.cardColor);
        _saveBar->setPalette(bar);
        _saveBar->setAutoFillBackground(true);
    });
    // The ring's "Left"/"Exceeded", the summaries and the custom-month
    // dates are composed from the set: shown again from it in the new
    // language.
    followLanguage(this, [this] { _redraw(); });
    _redraw();
    // The first refresh once the page is on screen.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_refresher->show();
    });
}

// Detaching happens in the destructor's body, while the page's members and child widgets still
// exist. The presenter is destroyed only afterwards, as a member, and by then no longer has the
// page as its view.
BudgetManagePage::~BudgetManagePage() { _presenter->detachView(); }

void BudgetManagePage::open(QWidget* context, const std::optional<DateFilter>& period) {
    gotoPage(context, new BudgetManagePage(period));
}

// Loading is tested first, so a signed-out user sees the loading text and not the login hint until
// the presenter has loaded. _redraw compares these words to choose the page of the stack.
QString BudgetManagePage::bodyState() const {
    if (!_presenter->loaded()) return QStringLiteral("loading");
    if (!_presenter->isLoggedIn()) return QStringLiteral("login");
    return QStringLiteral("list");
}

// Builds a new bar from the presenter's present period and state and puts it in place of the old
// one. The title picker receives its period only when it is made, which is why a change of period
// needs a new bar.
void BudgetManagePage::_buildAppBar() {
    QPointer<BudgetManagePage> self(this);
    ZTAppBar::Options options;
    options.title = S::current().budget_manage_title();
    options.titleWidget = new DatePickerTitleWidget(_presenter->period(), [self](const DateFilter& filter) {
        if (self) self->_onChangeType(filter);
    });
    options.centerTitle = true;
    options.withDivider = false;
    options.automaticallyImplyLeading = !_embedded;
    options.tapScrollToTop = true;
    options.primaryScroll = _scroll;
    // Remembers the condition this bar was built under. _redraw compares it with the present one
    // and rebuilds only on a difference; for instance, the first edit turns editing on, and the
    // bar is built again without its refresh button. The pull gesture is switched by the same
    // condition.
    _barWithRefresh = _presenter->isLoggedIn() && !_presenter->editing();
    // Cleared first because the old button goes away with the old bar. Without a new one it stays
    // null, which _doRefresh and onGetData test for.
    _refreshButton = nullptr;
    if (_barWithRefresh) {
        auto* refresh = new ZTRefreshAppBarButton([self] {
            if (!self) return;
            // Has to be set before _doRefresh, which reads it to decide whether the button's
            // animation starts. The task returned there is not awaited: a QCoro task starts at
            // once and runs on by itself.
            self->_presenter->setUserRefresh(true);
            self->_doRefresh();
        });
        refresh->setObjectName(QStringLiteral("BudgetRefresh"));
        _refreshButton = refresh;
        options.actions.append(refresh);
    }
    ZTAppBar::SimpleBarActionOptions help;
    help.materialGlyph = QStringLiteral("help_outline");
    help.tooltips = S::current().common_help();
    QToolButton* helpButton = ZTAppBar::buildSimpleBarAction([self] { if (self) self->_openHelp(); }, help);
    helpButton->setObjectName(QStringLiteral("BudgetHelp"));
    options.actions.append(helpButton);
    QWidget* bar = ZTAppBar::build(std::move(options), this);
    if (_appBar) {
        // replaceWidget hands back the layout item of the old bar, which then belongs to the
        // caller, hence the delete. The old bar itself goes through deleteLater, as this method
        // can be running inside a callback of one of its own children, such as the title picker.
        delete _column->replaceWidget(_appBar, bar);
        _appBar->deleteLater();
    } else {
        _column->insertWidget(0, bar);
    }
    _appBar = bar;
}

// Brings all widgets in line with the presenter and may be called at any time after construction.
// It changes no budget, so calling it twice in a row does no harm to unsaved edits.
void BudgetManagePage::_redraw() {
    const BudgetSetV2& set = _presenter->set();
    // After a pick in the period bar the two already agree and the bar is left alone; after a pick
    // in the title picker they differ, and the bar follows.
    if (!(_periodBar->dateFilter() == _presenter->period())) _periodBar->setDateFilter(_presenter->period());
    _full->setData(set, _presenter->period());
    _categorySummary->setText(budget_display::categorySummary(set));
    // The first entry of the set is kept out of the list: four entries give three rows, a single
    // one gives none. With rows to follow, the title forms the top of a card that the list
    // continues and whose lower corners its last row rounds off. Without rows it is a card of its
    // own and has no line below.
    _categoryTitle->setCorners(set.budgets.size() > 1 ? base::buildOptionBgTop() : base::buildOptionBg(12));
    _categoryTitle->setBottomLine(set.budgets.size() > 1);
    _list->setBudgets(set.budgets.mid(1));
    _list->setVisible(set.budgets.size() > 1);
    // The guide's own shown() is asked as well, so that a redraw does not bring the card back when
    // the guide reports that it is not to be shown.
    _rules->setVisible(set.hasSet() && _rules->shown());
    _saveBar->setVisible(_presenter->editing());
    _save->setLoading(_presenter->saving());
    _refresher->setPullEnabled(!_presenter->editing() && _presenter->isLoggedIn());
    // Goes last among the widgets that depend on the editing state. _buildAppBar stores the new
    // condition, so the next redraw finds no difference and leaves the bar as it is.
    if (_barWithRefresh != (_presenter->isLoggedIn() && !_presenter->editing())) _buildAppBar();
    const QString state = bodyState();
    _stack->setCurrentIndex(state == QLatin1String("loading") ? 0 : state == QLatin1String("login") ? 1 : 2);
}

// Used for the first load, the pull gesture, a change of period and the app bar button. Only a
// refresh marked as the user's own starts the button's animation.
QCoro::Task<> BudgetManagePage::_doRefresh() {
    QPointer<BudgetManagePage> self(this);
    if (_presenter->userRefresh() && _refreshButton) _refreshButton->startRefresh();
    co_await _presenter->doRefresh();
    // The page can be closed while the load is awaited. From here on only the local QPointer may
    // be used until it has been checked, since this coroutine goes on even when its page is gone.
    if (!self) co_return;
    self->_redraw();
}

// The set passed in is not used, as _redraw reads the presenter's. A call with finishRefresh false
// shows its data but leaves the button's animation running for a later call to stop.
void BudgetManagePage::onGetData(const std::optional<BudgetSetV2>&, bool finishRefresh, bool) {
    if (finishRefresh && _refreshButton) _refreshButton->stopRefresh();
    _redraw();
}

// The list is not looked at, whether present or none: the presenter's editing and saving states
// alone decide if the save bar stays and if its button still shows progress.
void BudgetManagePage::onSaveFinished(const std::optional<QList<UserBudget>>&) { _redraw(); }

// A refusal is explained to the user by the toast here, so callers just return on false.
bool BudgetManagePage::_checkEditable() {
    if (_presenter->checkEditable()) return true;
    functions::toast(S::current().login_check_not());
    return false;
}

void BudgetManagePage::_onTapFull() {
    if (!_checkEditable()) return;
    QPointer<BudgetManagePage> self(this);
    TextFieldAlertOptions options;
    options.title = S::current().budget_input_full_limit_title();
    options.message = QString();
    options.initialText = budgetPageMoney(_presenter->fullLimit());
    // The hint only picks an on-screen keyboard and does not keep other characters out; the input
    // formatters below are there for that.
    options.keyboardType = Qt::ImhFormattedNumbersOnly;
    options.barrierDismissible = true;
    options.inputFormatters = ZTMoneyFormatter::getAmountFieldFormatters(true);
    // The text goes to the presenter as typed, which does the reading of it. The limit changes in
    // memory only, and the redraw then brings up the save bar if the presenter is now editing.
    options.onConfirm = [self](const QString& text) {
        if (!self) return;
        self->_presenter->inputFullLimit(text);
        self->_redraw();
    };
    openTextFieldAlertDialog(this, std::move(options));
}

void BudgetManagePage::_addCategory() {
    if (!_checkEditable()) return;
    QPointer<BudgetManagePage> self(this);
    // As the callback must close the sheet that is only returned after the callback is made, both
    // share this pointer, which is filled in by the last statement.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseCategorySheet sheet;
    sheet.title = S::current().choose_category();
    sheet.bookId = budgetPageBook().bookId;
    sheet.type = 0;
    sheet.level = 2;
    sheet.callback = [self, route](const Category& category, const std::optional<Book>&) {
        // The sheet closes before the limit dialog opens, so the dialog does not lie over a sheet
        // that is about to go. No budget and a value of 0 mark the category as a new entry.
        if (*route) (*route)->close();
        if (self) self->_inputCategoryLimit(std::nullopt, category, 0);
    };
    *route = ChooseCategorySheet::show(this, std::move(sheet));
}

void BudgetManagePage::_inputCategoryLimit(const std::optional<UserBudget>& budget, const Category& category,
                                           double current) {
    if (!_checkEditable()) return;
    QPointer<BudgetManagePage> self(this);
    TextFieldAlertOptions options;
    options.title = S::current().budget_input_category_limit_title();
    options.message = QString();
    options.initialText = budgetPageMoney(current);
    options.keyboardType = Qt::ImhFormattedNumbersOnly;
    options.barrierDismissible = true;
    options.inputFormatters = ZTMoneyFormatter::getAmountFieldFormatters(true);
    // Budget and category are captured by value. The arguments are references, and the dialog is
    // confirmed long after this method and its caller have returned.
    options.onConfirm = [self, budget, category, current](const QString& text) {
        if (!self) return;
        using Edit = BudgetManagePresenterImpl::Edit;
        const Edit edit = self->_presenter->inputCategoryLimit(budget, category, current, text);
        // The presenter answers so when the category limits together would exceed the total. The
        // tip has a single button, and pressing it stores the limit through finalAddCategory,
        // followed by the redraw that this path skips. finalAddCategory takes a number, so the
        // text is converted here.
        if (edit == Edit::AskOverTotal) {
            const double value = ZTMoneyFormatter::string2Double(text);
            platform_utils::DialogReactOptions tips;
            tips.title = S::current().common_tips();
            tips.message = S::current().budget_tips_total_category_over_full();
            tips.withCancel = false;
            tips.confirmText = S::current().common_i_see();
            tips.confirmCallback = [self, category, value] {
                if (!self) return;
                self->_presenter->finalAddCategory(category, value);
                self->_redraw();
            };
            static_cast<void>(platform_utils::showDialogReact(std::move(tips)));
            return;
        }
        self->_redraw();
    };
    openTextFieldAlertDialog(this, std::move(options));
}

// Takes effect at once, without a question to the user, on the presenter's set in memory.
void BudgetManagePage::_onDeleteBudget(const UserBudget& budget) {
    if (!_checkEditable()) return;
    _presenter->deleteBudget(budget);
    _redraw();
}

void BudgetManagePage::_onTapBudget(const UserBudget& budget) {
    // The bills are looked up by category, so a budget without one has nothing to open.
    if (!budget.category) return;
    const Category& category = *budget.category;
    const QString title = category.name && !category.name->isEmpty() ? *category.name : S::current().bill_list_title();
    BillListByCategorySheet::show(this, category, !budget.isSubCategoryBudget(), _presenter->period(), title);
}

void BudgetManagePage::_showNotBudgetBills() {
    const UserBudget* full = _presenter->set().getFullBudget();
    // The same test by which the total card shows its line for these bills. Written as a negated
    // comparison, it turns away NaN as well as zero and negative amounts.
    if (!full || !(full->notBudgetMoney > 0)) return;
    // Copied out before the sheet is built: full points into the presenter's set, which a refresh
    // or an edit may replace while the sheet is open.
    const double notBudget = full->notBudgetMoney;
    const DateFilter period = _presenter->period();
    openSheet(this, [notBudget, period](QWidget* route) -> QWidget* {
        const BookFilter books(budgetPageBook());
        BillListFilterArgs args;
        args.title = S::current().bill_flag_both();
        args.dateFilter = period;
        args.bookFilter = &books;
        return new BillListByBillFlag(args, notBudget, 0, std::nullopt, 1, route);
    }, SheetOptions{.isFullHeight = true});
}

void BudgetManagePage::_startSave() {
    // A second press while a save is running is dropped, so the same set is not sent twice side by
    // side.
    if (_presenter->saving()) return;
    _save->setLoading(true);
    // Not awaited: the presenter reports through onSaveFinished.
    _presenter->saveBudget();
    // If the presenter is not saving once the call returns, the save ended at once or never began.
    // The redraw then takes back the loading state set above; otherwise onSaveFinished does so
    // later.
    if (!_presenter->saving()) _redraw();
}

// Serves both the title picker and the period bar. The presenter comes first, as the steps after
// it read the period from there. The bar is built explicitly because _redraw does so only for the
// refresh button. The redraw shows what the presenter holds for the new period, and the refresher
// then starts loading it.
void BudgetManagePage::_onChangeType(const DateFilter& period) {
    _presenter->changePeriod(period);
    _buildAppBar();
    _redraw();
    _refresher->show();
}

void BudgetManagePage::_openHelp() {
    GotoHandler::openGoto(this, ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/guide/budget.html"));
}
