/*
 * Shows one saving plan with its deposits and lets the user add, cancel, edit or delete from
 * there. loadData asks the presenter, whose answer comes back through onGetData; that replaces
 * _plan, refills the card and the model, lays the list out again and picks a current row. Two
 * listeners keyed by the plan's id trigger further loads, and the destructor removes them. Dialog
 * and button callbacks outlast the call that made them, so they hold a QPointer to the page and do
 * nothing once it is gone.
 */
#include "ui/savingplan/details/saving_plan_detail_page.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "savingplan/saving_plan_providers.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/details/deposit_level_confetti_widget.h"
#include "ui/savingplan/submit/base_saving_plan_submit_page.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/savingplan/widget/saving_plan_list_model.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

constexpr int kSavingDetailMargin = 12;

// The plan's card at the top of the page.
class SavingDetailCard final : public QWidget {
public:
    explicit SavingDetailCard(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("SavingDetailCard")); }
    // The height follows from the font, the plan and the width, so it is worked out again both
    // here and on a resize. Below 200 pixels, as before the first layout, it is figured for a
    // width of 200.
    void setPlan(const SavingPlan& plan) {
        _plan = plan;
        setFixedHeight(SavingPlanItemWidget::cardHeight(font(), _plan, std::max(200, width()), false));
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Setting the height causes another resize event, but the current height is no input to
        // the calculation, so at the same width the second pass gets the same value and it
        // settles.
        setFixedHeight(SavingPlanItemWidget::cardHeight(font(), _plan, std::max(200, width()), false));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        SavingPlanItemWidget::paintCard(painter, QRectF(rect()), font(), _plan, false, false);
    }

private:
    SavingPlan _plan;
};

}  // namespace

// The presenter receives the page as its view while the page is still being built. That works
// because nothing is asked of it until the queued load at the end of the constructor.
SavingPlanDetailPage::SavingPlanDetailPage(SavingPlan plan, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<SavingDetailPresenterImpl>(this)), _plan(std::move(plan)) {
    setObjectName(QStringLiteral("SavingPlanDetailPage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(kSavingDetailMargin, kSavingDetailMargin, kSavingDetailMargin, 0);
    bodyColumn->setSpacing(0);
    auto* card = new SavingDetailCard(body);
    card->setPlan(_plan);
    _card = card;
    bodyColumn->addWidget(_card);
    _label = new QLabel(body);
    _label->setObjectName(QStringLiteral("SavingDetailLabel"));
    _label->setContentsMargins(0, 12, 0, 12);
    bodyColumn->addWidget(_label);

    _model = new SavingTransactionListModel(this);
    _list = new QListView(body);
    _list->setObjectName(QStringLiteral("SavingDetailList"));
    _list->setModel(_model);
    // Both delegates are made up front, since layoutGrid switches between them. The view does not
    // own its delegate, so the list is their parent and deletes them. The grid one has no colour
    // until layoutGrid sets it.
    _gridDelegate = new SavingTransactionGridItemWidget(std::nullopt, _list);
    _listDelegate = new SavingTransactionListItemWidget(_plan, _list);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(24);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setFocusPolicy(Qt::StrongFocus);
    // The view measures one item and uses its size for the rest, so a delegate must not give rows
    // different heights.
    _list->setUniformItemSizes(true);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    bodyColumn->addWidget(_list, 1);
    _column->addWidget(body, 1);

    // Mouse clicks and the activation keys below lead to the same handler, so both ways of opening
    // a row behave alike.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { _onTapTransaction(index.row()); });
    installRowActivationKeys(_list, [this](int row) { _onTapTransaction(row); });

    const S& s = S::current();
    QPointer<SavingPlanDetailPage> self(this);
    ZTAppBar::SimpleBarActionOptions deposit;
    deposit.title = s.saving_plan_deposit();
    QToolButton* depositButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) SavingPlanDepositPage::open(self, self->_plan, std::nullopt);
    }, deposit);
    depositButton->setObjectName(QStringLiteral("SavingDetailDeposit"));
    ZTAppBar::SimpleBarActionOptions more;
    more.tooltips = s.common_option();
    more.materialGlyph = QStringLiteral("more_horiz");
    QToolButton* moreButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->_showOptionDialog();
    }, more);
    moreButton->setObjectName(QStringLiteral("SavingDetailOptions"));
    ZTAppBarOptions bar;
    bar.title = s.saving_plan_transactions();
    bar.actions = {depositButton, moreButton};
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    QWidget* appBar = nullptr;
    sort_page::placeAppBar(_column, appBar, ZTAppBar::build(std::move(bar), this));

    base::followTheme(this, [this] {
        base::styleLabel(_label, base::theme().bodyMedium.size, 0, base::theme().hintColor);
        _list->viewport()->update();
        update();
    });
    // Chooses the delegate and the view mode from the plan passed in, before any data has arrived.
    layoutGrid();
    // This listener reloads the plan along with its deposits; the one after it also sets
    // depositRefresh. The returned ids are kept because the destructor needs them to unregister.
    _detailListener = refreshSavingDetailProvider(_plan.planid).addListener([self] {
        if (self) self->loadData(false, true);
    });
    _depositListener = savingDepositProvider(_plan.planid).addListener([self] {
        if (self) self->loadData(true, true);
    });
    // The first load is queued, so it runs from the event loop after the constructor has returned
    // and onGetData meets a finished page. It uses the plan passed in, with both flags off.
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->loadData();
    }, Qt::QueuedConnection);
}

// The option is built with an empty action because its real one needs a pointer to the option
// itself, to find the dialog to close. Closing comes first, so a dialog opened by the action does
// not stack on this one. The action runs even if the option is gone, so it has to check whatever
// page it uses by itself.
ZTSimpleDialogOption* SavingPlanDetailPage::closingOption(const QString& text, std::function<void()> action,
                                                         std::optional<QColor> color) {
    auto* option = new ZTSimpleDialogOption(text, {}, true, false, color);
    QPointer<ZTSimpleDialogOption> self(option);
    option->setOnTap([self, action] {
        if (self) OverlayRoute::closeRouteOf(self);
        action();
    });
    return option;
}

// With a viewport of 900 and a hidden bar of 15 this gives 885. Once the bar shows, the viewport
// itself is 885 and nothing more is taken off, so the result is the same. It never goes below 160.
int SavingPlanDetailPage::gridWidth(const QListView* list) {
    // The scroll bar's room is kept, so the columns stay when it shows.
    const int bar = list->verticalScrollBar()->isVisible() ? 0 : list->verticalScrollBar()->sizeHint().width();
    return std::max(160, list->viewport()->width() - bar);
}

// The providers are looked up by the id again, so the plan that onGetData stores must keep the
// planid the page was opened with; otherwise the listeners would be sought in the wrong place.
SavingPlanDetailPage::~SavingPlanDetailPage() {
    refreshSavingDetailProvider(_plan.planid).removeListener(_detailListener);
    savingDepositProvider(_plan.planid).removeListener(_depositListener);
}

void SavingPlanDetailPage::open(QWidget* context, const SavingPlan& plan) {
    gotoPage(context, new SavingPlanDetailPage(plan));
}

// The modes without a grid are the ones listed, so a mode added to the enum gets the grid unless
// it is named here.
bool SavingPlanDetailPage::usesGrid(SavingsMode mode) { return mode != SavingsMode::random && mode != SavingsMode::custom; }

// The first match wins: the small phone limit is tested before the wider classes, and what none of
// them takes gets three columns.
std::pair<int, double> SavingPlanDetailPage::gridShape(const QSizeF& window) {
    if (window.width() <= Responsive::kSmallPhoneMaxWidth) return {2, 1.6};
    if (Responsive::isDesktop(window)) return {8, 2.4};
    if (Responsive::isTablet(window)) return {6, 2.0};
    return {3, 2.2};
}

// Runs from the constructor, on resize and after each load, since the outcome depends on the
// plan's mode as well as on the window. It reads _plan, so a new plan has to be stored before the
// call.
void SavingPlanDetailPage::layoutGrid() {
    if (!usesGrid(_plan.mode)) {
        _listDelegate->setPlan(_plan);
        _list->setItemDelegate(_listDelegate);
        _list->setViewMode(QListView::ListMode);
        // An invalid size turns the fixed cells off, so rows take their size from the delegate
        // again.
        _list->setGridSize(QSize());
        return;
    }
    const auto [columns, ratio] = gridShape(Responsive::windowSize(this));
    // The pixel taken off keeps a full row narrower than the space, so the last column does not
    // wrap. A width of 601 in 6 columns gives cells of 100, and a ratio of 2.0 makes them 50 high.
    // With 8 columns in 801 the cells are also 100 wide, but 100 / 2.4 = 41 is raised to 48.
    const int cellWidth = (gridWidth(_list) - 1) / columns;
    const int cellHeight = std::max(48, int(cellWidth / ratio));
    // The colour is asked of a temporary copy, so the call cannot alter _plan.
    _gridDelegate->setColor(SavingPlan(_plan).getPlanColor());
    _list->setItemDelegate(_gridDelegate);
    _list->setViewMode(QListView::IconMode);
    _list->setFlow(QListView::LeftToRight);
    _list->setWrapping(true);
    _list->setResizeMode(QListView::Adjust);
    // Icon mode lets the user drag items about by default; this pins them to their cells.
    _list->setMovement(QListView::Static);
    _list->setSpacing(0);
    _list->setGridSize(QSize(cellWidth, cellHeight));
    _list->doItemsLayout();
}

void SavingPlanDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutGrid();
}

void SavingPlanDetailPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), base::theme().scaffoldBackground);
}

QCoro::Task<> SavingPlanDetailPage::loadData(bool depositRefresh, bool loadPlan) {
    // The result arrives through onGetData. Nothing of the page is used after the wait, as it may
    // have been destroyed by then. A QCoro task starts at once, so callers that drop the returned
    // task still get their load.
    co_await _presenter->loadData(_plan, depositRefresh, loadPlan);
}

void SavingPlanDetailPage::onGetData(const SavingPlan& plan, const QList<SavingTransaction>& list) {
    _plan = plan;
    // The cast holds because _card is only ever set to the SavingDetailCard made in the
    // constructor; its type is private to this source file, so the header knows it as a plain
    // widget.
    static_cast<SavingDetailCard*>(_card)->setPlan(_plan);
    // Read before the model takes the new list, because a model reset drops the current index.
    const int current = _list->currentIndex().row();
    _model->setTransactions(list);
    _label->setText(list.isEmpty() ? S::current().saving_transaction_empty() : S::current().saving_transaction_record());
    layoutGrid();
    if (_model->rowCount() > 0) {
        int row = current;
        // A row of -1 means nothing was current, as on the first load. If rows 0 and 1 have
        // records and row 2 has none, row 2 is picked. This relies on the model keeping the order
        // of the list.
        if (row < 0) {  // the first open deposit, else the first
            row = 0;
            for (int i = 0; i < list.size(); ++i)
                if (!list[i].hasRecord()) {
                    row = i;
                    break;
                }
        }
        // A kept row may lie beyond a list that got shorter: row 9 of 5 becomes row 4. The check
        // for rows above matters, since clamp needs an upper bound that is not below 0.
        _list->setCurrentIndex(_model->index(std::clamp(row, 0, _model->rowCount() - 1), 0));
    }
}

void SavingPlanDetailPage::refreshDetailPage() { loadData(false, true); }

void SavingPlanDetailPage::showLevelAlert(const QString& text) { DepositLevelConfettiWidget::showAlert(this, text); }

void SavingPlanDetailPage::_onTapTransaction(int row) {
    const QList<SavingTransaction>& list = _model->transactions();
    if (row < 0 || row >= list.size()) return;
    // A copy, because the list belongs to the model and may be replaced by a reload while the
    // dialog or the deposit page is open.
    const SavingTransaction deposit = list[row];
    if (deposit.hasRecord()) showTransactionOptionDialog(deposit);
    else SavingPlanDepositPage::open(this, _plan, deposit);
}

void SavingPlanDetailPage::showTransactionOptionDialog(const SavingTransaction& deposit) {
    const S& s = S::current();
    QPointer<SavingPlanDetailPage> self(this);
    QList<ZTSimpleDialogOption*> options;
    // A remark of blanks alone counts as none and gets no option. Otherwise the trimmed remark is
    // itself the option's text, and tapping it copies it.
    if (deposit.remark && !deposit.remark->trimmed().isEmpty()) {
        const QString remark = deposit.remark->trimmed();
        options.append(SavingPlanDetailPage::closingOption(remark, [remark] { functions::copyToClipboard(remark, S::current().common_copied()); }));
    }
    // Cancelling takes two steps: this option closes its dialog and opens a confirmation, and only
    // that one's callback calls cancelDeposit. The deposit is captured by value, since the
    // reference passed in is long gone by then, and the page is checked at both steps because it
    // may close between them.
    options.append(SavingPlanDetailPage::closingOption(
        s.saving_plan_deposit_cancel(),
        [self, deposit] {
            if (!self) return;
            platform_utils::DialogReactOptions confirm;
            confirm.title = QString();
            confirm.message = S::current().saving_plan_deposit_cancel_confirm();
            confirm.confirmText = S::current().common_confirm();
            confirm.themeColor = base::theme().colorScheme.error;
            confirm.confirmCallback = [self, deposit] {
                if (self) self->cancelDeposit(deposit);
            };
            platform_utils::showDialogReact(std::move(confirm));
        },
        base::theme().colorScheme.error));
    options.append(new ZTSimpleDialogOptionCancel(s.common_close()));
    showSimpleDialog(this, new ZTSimpleDialogTitle(s.common_details()), options);
}

// The deposit is taken by value so that it lives in the coroutine's own frame and not in the
// caller's.
QCoro::Task<> SavingPlanDetailPage::cancelDeposit(SavingTransaction deposit) {
    // The presenter drops what comes after the page has gone.
    co_await _presenter->cancelDeposit(std::move(deposit));
}

void SavingPlanDetailPage::_showOptionDialog() {
    const S& s = S::current();
    QPointer<SavingPlanDetailPage> self(this);
    QList<ZTSimpleDialogOption*> options{
        SavingPlanDetailPage::closingOption(s.common_edit(), [self] {
            if (self) self->_editPlan();
        }),
        SavingPlanDetailPage::closingOption(
            s.common_delete(),
            [self] {
                // Deleting is not done here; a second dialog first asks what should happen to the
                // bills.
                if (self) self->_showDeleteOptionDialog();
            },
            base::theme().colorScheme.error),
    };
    options.append(new ZTSimpleDialogOptionCancel());
    showSimpleDialog(this, new ZTSimpleDialogTitle(s.common_option()), options);
}

void SavingPlanDetailPage::_editPlan() {
    // A random plan has no form to change it in.
    if (!BaseSavingPlanSubmitPage::open(this, SavingsMode::custom, _plan)) functions::toast(S::current().not_support());
}

// Both options delete the plan and differ only in the flag passed on, which says whether its bills
// go too.
void SavingPlanDetailPage::_showDeleteOptionDialog() {
    const S& s = S::current();
    QPointer<SavingPlanDetailPage> self(this);
    QList<ZTSimpleDialogOption*> options{
        SavingPlanDetailPage::closingOption(s.saving_plan_delete_without_bill(), [self] {
            if (self) self->deletePlan(false);
        }),
        SavingPlanDetailPage::closingOption(s.saving_plan_delete_with_bill(), [self] {
            if (self) self->deletePlan(true);
        }),
    };
    options.append(new ZTSimpleDialogOptionCancel());
    showSimpleDialog(this, new ZTSimpleDialogTitle(s.common_option()), options);
}

QCoro::Task<> SavingPlanDetailPage::deletePlan(bool deleteBills) {
    QPointer<SavingPlanDetailPage> self(this);
    // The id is copied before the wait, as the page and its _plan may be gone when the answer
    // comes.
    const QString planId = _plan.planid;
    const bool deleted = co_await _presenter->deletePlan(planId, deleteBills);
    // On failure the page stays open and no listener is told.
    if (!deleted) co_return;
    // The home list is told to reload even if this page has closed meanwhile; only leaving the
    // page needs it to be alive.
    refreshSavingHomeProvider().increment();
    if (self) popRoute(self);
}
