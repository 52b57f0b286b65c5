/*
 * Lists the saving plans as rows on narrow windows and as a grid of cards on wide ones, with ways
 * to refresh, add, sort and open them. Loads start from a queued call, from a provider listener or
 * from the user's refresh, and the presenter answers through onGetData or onLoadFailed. Both
 * callbacks settle the refresh button and the empty notice. The layout depends on the window and
 * on the plans themselves, so it is redone after a resize and after new data.
 */
#include "ui/savingplan/home/saving_plan_home_page.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "savingplan/saving_plan_providers.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/goto/goto_handler.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/sort/saving_plan_sort_page.h"
#include "ui/savingplan/submit/base_saving_plan_submit_page.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/savingplan/widget/saving_plan_list_model.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Serves as the page's margin and also as the room kept around each card within its grid cell.
constexpr int kSavingHomeMargin = 12;

}  // namespace

SavingPlanHomePage::SavingPlanHomePage(QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<SavingPlanHomePresenterImpl>(this)) {
    setObjectName(QStringLiteral("SavingPlanHomePage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    auto* host = new QWidget(this);
    // The list and the empty notice share cell 0, 0, so the notice lies over the list and no space
    // moves when it appears.
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(kSavingHomeMargin, kSavingHomeMargin, kSavingHomeMargin, 0);
    _model = new SavingPlanListModel(this);
    _list = new QListView(host);
    _list->setObjectName(QStringLiteral("SavingPlanHomeList"));
    _list->setModel(_model);
    // One delegate for rows and one for cards; layoutList swaps them. They are children of the
    // list because a view does not own its delegate.
    _listDelegate = new SavingPlanItemWidget(false, _list);
    _gridDelegate = new SavingPlanItemWidget(true, _list);
    _list->setItemDelegate(_listDelegate);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(24);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setFocusPolicy(Qt::StrongFocus);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    QPointer<SavingPlanHomePage> self(this);
    // Pulling the list and pressing the app bar button both go through _onRefresh, so the button
    // shows progress in either case.
    auto* indicator = new ZTRefreshIndicator(_list, [self]() -> QCoro::Task<> {
        if (self) co_await self->_onRefresh();
    });
    grid->addWidget(indicator, 0, 0);

    _empty = new QWidget(host);
    _empty->setObjectName(QStringLiteral("SavingPlanHomeEmpty"));
    auto* emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->addStretch(1);
    auto* title = new QLabel(S::current().saving_plan_empty(), _empty);
    title->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(S::current().saving_plan_empty_hint(), _empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyColumn->addWidget(title);
    emptyColumn->addSpacing(8);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(2);
    // Lets the mouse through to the list underneath, so the notice does not block it.
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(_empty, 0, 0);
    // Hidden until a load has ended, so a user with plans does not see the notice flash up first.
    _empty->hide();
    _column->addWidget(host, 1);

    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { _openPlan(index.row()); });
    installRowActivationKeys(_list, [this](int row) { _openPlan(row); });

    base::followTheme(this, [this, title, hint] {
        base::styleLabel(title, base::theme().titleMedium.size, 700, base::theme().textMain);
        base::styleLabel(hint, base::theme().bodyMedium.size, 0, base::theme().hintColor);
        _list->viewport()->update();
        update();
    });
    // Needs _list and _column, as the bar scrolls the one and is placed in the other.
    buildAppBar();
    layoutList();
    // Fires when another page reports a change, for example when SavingPlanDetailPage has deleted
    // a plan.
    _listener = refreshSavingHomeProvider().addListener([self] {
        if (self) self->_presenter->autoLoad();
    });
    // Queued so that the presenter calls back into a finished page and not into one still under
    // construction.
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->_presenter->autoLoad();
    }, Qt::QueuedConnection);
}

SavingPlanHomePage::~SavingPlanHomePage() { refreshSavingHomeProvider().removeListener(_listener); }

void SavingPlanHomePage::open(QWidget* context) { gotoPage(context, new SavingPlanHomePage); }

// isHidden tells only whether the notice itself was hidden. isVisible would also be false while
// the page is not on screen yet.
bool SavingPlanHomePage::showsEmpty() const { return !_empty->isHidden(); }

void SavingPlanHomePage::buildAppBar() {
    const S& s = S::current();
    QPointer<SavingPlanHomePage> self(this);
    QList<QWidget*> actions;
    // Kept as a member because the load callbacks have to stop its progress; the other buttons
    // need no such handle.
    _refresh = new ZTRefreshAppBarButton([self] {
        if (self) self->_onRefresh();
    });
    _refresh->setObjectName(QStringLiteral("SavingPlanHomeRefresh"));
    actions.append(_refresh);
    ZTAppBar::SimpleBarActionOptions add;
    add.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png");
    add.tooltips = s.saving_plan_add();
    QToolButton* addButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->_startAddPlan();
    }, add);
    addButton->setObjectName(QStringLiteral("SavingPlanHomeAdd"));
    actions.append(addButton);
    ZTAppBar::SimpleBarActionOptions options;
    options.tooltips = s.common_option();
    options.materialGlyph = QStringLiteral("settings");
    QToolButton* optionsButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->_showOptionDialog();
    }, options);
    optionsButton->setObjectName(QStringLiteral("SavingPlanHomeOptions"));
    actions.append(optionsButton);
    ZTAppBarOptions bar;
    bar.title = s.saving_plan();
    bar.centerTitle = !Responsive::isMobile(this);
    bar.actions = actions;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    sort_page::placeAppBar(_column, _appBar, ZTAppBar::build(std::move(bar), this));
}

void SavingPlanHomePage::layoutList() {
    const QSizeF window = Responsive::windowSize(this);
    const bool grid = !(Responsive::isMobile(window) || Responsive::isSmallTablet(window));
    _grid = grid;
    // Shares the detail page's rule, which keeps room for the scroll bar so that the columns do
    // not shift when it appears.
    const int width = SavingPlanDetailPage::gridWidth(_list);
    if (grid) {
        const int columns = Responsive::isTablet(window) ? 2 : 3;
        const double ratio = columns == 2 ? 2.1 : 2.2;
        const int cellWidth = (width - 1) / columns;
        // All cells have one size, so it starts from the ratio and grows to the tallest card. A
        // width of 1201 in 3 columns gives cells of 400 and a height of (400 - 12) / 2.2 = 176,
        // plus 12 = 188. A card that needs 200 raises this to 212.
        int height = int((cellWidth - kSavingHomeMargin) / ratio) + kSavingHomeMargin;
        for (const SavingPlan& plan : _model->plans())
            height = std::max(height, SavingPlanItemWidget::cardHeight(font(), plan, cellWidth - kSavingHomeMargin, true) +
                                          kSavingHomeMargin);
        // The delegate's cell size and the view's grid size have to be the same, or cards would be
        // drawn at a size other than their cell.
        _gridDelegate->setCellSize(QSize(cellWidth, height));
        _list->setItemDelegate(_gridDelegate);
        _list->setViewMode(QListView::IconMode);
        _list->setFlow(QListView::LeftToRight);
        _list->setWrapping(true);
        _list->setResizeMode(QListView::Adjust);
        _list->setMovement(QListView::Static);
        _list->setGridSize(QSize(cellWidth, height));
        _list->setSpacing(0);
    } else {
        _list->setItemDelegate(_listDelegate);
        // Changing the view mode leaves properties alone that were set explicitly, so flow and
        // wrapping from the grid have to be put back by hand when the window becomes narrow. The
        // invalid grid size gives the rows their own height again.
        _list->setViewMode(QListView::ListMode);
        _list->setFlow(QListView::TopToBottom);
        _list->setWrapping(false);
        _list->setGridSize(QSize());
    }
    _list->doItemsLayout();
}

void SavingPlanHomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutList();
}

void SavingPlanHomePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), base::theme().scaffoldBackground);
}

void SavingPlanHomePage::onGetData(const QList<SavingPlan>& plans, bool finished) {
    // Taken before the model changes, since a reset would lose it.
    const int current = _list->currentIndex().row();
    _model->setPlans(plans);
    _empty->setVisible(plans.isEmpty());
    // Has to follow setPlans, because the cell height is measured from the plans in the model.
    layoutList();
    // With no current row, -1 becomes 0, and row 5 of a list now 3 long becomes 2. An empty list
    // is left out because clamp must not get an upper bound of -1.
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(std::clamp(current, 0, _model->rowCount() - 1), 0));
    // Plans may also be delivered with finished unset; the button then keeps turning until a later
    // call ends the load.
    if (finished && _refresh) _refresh->stopRefresh();
}

void SavingPlanHomePage::onLoadFailed() {
    if (_refresh) _refresh->stopRefresh();
    // Plans from an earlier load stay on screen after a failure, so the notice appears only if
    // there are none.
    _empty->setVisible(_model->rowCount() == 0);
}

QCoro::Task<> SavingPlanHomePage::_onRefresh() {
    // Started before the wait and stopped in onGetData or onLoadFailed. Nothing is done after the
    // wait, when the page may no longer exist.
    if (_refresh) _refresh->startRefresh();
    co_await _presenter->onRefresh();
}

void SavingPlanHomePage::_showOptionDialog() {
    const S& s = S::current();
    QPointer<SavingPlanHomePage> self(this);
    QList<ZTSimpleDialogOption*> options{
        SavingPlanDetailPage::closingOption(s.common_sort(), [self] {
            if (self) SavingPlanSortPage::open(self);
        }),
        SavingPlanDetailPage::closingOption(s.feedback_title(), [self] {
            const std::optional<QString> url = SavingPlanHomePresenterImpl::feedbackUrl();
            // Without a feedback address the option just closes the dialog.
            if (self && url) GotoHandler::openGoto(self, GotoHandler::buildGotoUrl(*url, S::current().feedback_title()));
        }),
    };
    options.append(new ZTSimpleDialogOptionCancel());
    showSimpleDialog(this, new ZTSimpleDialogTitle(s.common_option()), options);
}

void SavingPlanHomePage::_startAddPlan() {
    const QList<SavingPlanAddMode> modes = SavingPlanHomePresenterImpl::addPlanModes();
    ColoredOptionSheetOptions sheet;
    sheet.objectName = QStringLiteral("SavingPlanAddSheet");
    sheet.fullHeight = true;
    // The lists run in parallel: entry i of the titles, hints, pictures and colours describes
    // modes[i]. Each pass must therefore append to all of them, or the chosen index would point at
    // the wrong mode.
    for (const SavingPlanAddMode& mode : modes) {
        sheet.titles.append(mode.title);
        sheet.hints.append(mode.intro);
        sheet.pictures.append(mode.picture);
        sheet.colors.append(QColor::fromRgba(mode.color));
    }
    QPointer<SavingPlanHomePage> self(this);
    // The modes are captured by value, so the index is looked up in the very list the sheet was
    // filled from. An index outside it, such as -1, opens nothing.
    openColoredOptionSheet(this, std::move(sheet), [self, modes](int index) {
        if (self && index >= 0 && index < modes.size()) BaseSavingPlanSubmitPage::open(self, modes[index].mode);
    });
}

void SavingPlanHomePage::_openPlan(int row) {
    // A row without a plan gives null and is ignored. The detail page keeps its own copy, so a
    // reload of this model does not disturb it.
    if (const SavingPlan* plan = _model->planAt(row)) SavingPlanDetailPage::open(this, *plan);
}
