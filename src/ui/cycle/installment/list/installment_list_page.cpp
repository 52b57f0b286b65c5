/*
 * Shows the installment plans in a list with a bottom bar for sorting and adding, either embedded
 * in another widget or as a page with its own app bar. The constructor builds everything hidden;
 * after a delay start creates the presenter and asks it to load, and the result comes back through
 * onGetList. Until then the presenter is null, which is why its users check it. Taps are read in
 * an event filter, while keys go through a separate handler, and both end in openPlan. Scrolling
 * slides the bottom bar in and out by way of _barOffset.
 */
#include "ui/cycle/installment/list/installment_list_page.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/eventbus/event_names.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/scroll_hide_view_wrapper.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/list/installment_item_widget.h"
#include "ui/cycle/installment/list/installment_list_model.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

constexpr int kInstListBarHeight = 64;

// The sort types in menu order, with their labels.
QList<std::pair<int, QString>> instListSortTypes() {
    const S& s = S::current();
    // The numbers are the type ids handed to the presenter's sort, so they must stay with their
    // labels; the order of the entries only sets the order in the menu.
    return {{0, s.installment_sort_time()},         {4, s.installment_sort_start()},
            {1, s.installment_sort_status()},       {2, s.installment_sort_total_money()},
            {3, s.installment_sort_money()},        {5, s.installment_sort_left_count()}};
}

}  // namespace

InstallmentListPage::InstallmentListPage(QWidget* parent, std::function<void()> onListUpdated, bool withAppBar)
    : QWidget(parent), _onListUpdated(std::move(onListUpdated)) {
    setObjectName(QStringLiteral("InstallmentListPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Callbacks handed to other objects hold this guarded pointer, which turns null when the page
    // is destroyed, so a late call does nothing.
    QPointer<InstallmentListPage> self(this);
    if (withAppBar) {
        auto* refresh = new ZTRefreshAppBarButton([self] {
            if (self) self->startRefresh();
        });
        refresh->setObjectName(QStringLiteral("InstallmentListRefresh"));
        QPointer<ZTRefreshAppBarButton> spinner(refresh);
        // Copied before _onListUpdated is replaced; the wrapper calls this copy, since calling the
        // member would make it call itself without end. The wrapper stops the spinner first and
        // then informs the caller, whether or not the load brought a list.
        const std::function<void()> outer = _onListUpdated;
        _onListUpdated = [spinner, outer] {
            if (spinner) spinner->stopRefresh();
            if (outer) outer();
        };
        ZTAppBarOptions bar;
        bar.title = S::current().installment_list_title();
        bar.actions = {refresh};
        column->addWidget(ZTAppBar::build(std::move(bar), this));
    }
    _body = new QWidget(this);
    column->addWidget(_body, 1);

    _model = new InstallmentListModel(this);
    _list = new QListView(_body);
    _list->setObjectName(QStringLiteral("InstallmentList"));
    _list->setModel(_model);
    _delegate = new InstallmentItemWidget(_list);
    _list->setItemDelegate(_delegate);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(24);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row heights differ with the status, the note and the tips text, so the view has to ask for
    // each one.
    _list->setUniformItemSizes(false);
    _list->setMouseTracking(true);
    _list->setFocusPolicy(Qt::StrongFocus);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    // Mouse events of an item view arrive at its viewport, so the filter belongs there and not on
    // the list itself.
    _list->viewport()->installEventFilter(this);
    _body->installEventFilter(this);
    // Keyboard way to open a plan. The tips row can be reached too, but openPlan ignores it.
    installRowActivationKeys(_list, [self](int row) {
        if (self) self->openPlan(row);
    });

    _bottomBar = new QWidget(_body);
    _bottomBar->setObjectName(QStringLiteral("InstallmentListBottomBar"));
    _bottomBar->setAttribute(Qt::WA_StyledBackground, true);
    auto* bar = new QHBoxLayout(_bottomBar);
    bar->setContentsMargins(12, 10, 12, 10);
    bar->setSpacing(12);
    _sortButton = new QToolButton(_bottomBar);
    _sortButton->setObjectName(QStringLiteral("InstallmentListSort"));
    _sortButton->setToolTip(S::current().installment_sort_title());
    _sortButton->setAutoRaise(true);
    _sortButton->setFixedSize(44, 44);
    _sortButton->setIconSize(QSize(24, 24));
    // Stays hidden until onGetList has enough plans to sort.
    _sortButton->hide();
    connect(_sortButton, &QToolButton::clicked, this, [self] {
        if (self) self->showSortMenu();
    });
    bar->addWidget(_sortButton);
    _addButton = new ZTButtonCommon(S::current().common_add_with_plus(), [self] {
        if (self) self->startAdd();
    });
    _addButton->setObjectName(QStringLiteral("InstallmentListAdd"));
    _addButton->setMinimumHeight(44);
    _addButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->addWidget(_addButton, 1);
    // The style sheet and the icon have their colours baked in and must be rebuilt for a new
    // theme. The rows and the page background read the theme as they paint, so a repaint is enough
    // for them.
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        _bottomBar->setStyleSheet(QStringLiteral("#InstallmentListBottomBar { background: %1; border-top: 1px solid %2; }")
                                      .arg(theme.cardColor.name(), theme.dividerColor.name()));
        _sortButton->setIcon(QIcon(AppIcons::glyphPixmap(QStringLiteral("sort"), 24, theme.textMain, devicePixelRatioF())));
        _list->viewport()->update();
        update();
    });

    _scrollHide = new ScrollHideViewWrapper(this);
    _scrollHide->init(_list, [self](bool visible) {
        if (self) self->setBottomBarVisible(visible);
    });

    // Empty until the start delay has passed; then the presenter loads.
    _list->hide();
    _bottomBar->hide();
    initState();
    // A refresh can call start before the delay is over; the check in start then makes this later
    // call do nothing.
    Delays::current().after(kStartDelayMs, this, [this] { start(); });
}

// Both calls run while the child widgets still exist, since QWidget deletes them only after this
// body and the members are done.
InstallmentListPage::~InstallmentListPage() {
    if (_scrollHide) _scrollHide->dispose();
    dispose();
}

void InstallmentListPage::open(QWidget* context) { gotoPage(context, new InstallmentListPage(nullptr, {}, true)); }

void InstallmentListPage::start() {
    // Allows only one presenter and one first load, however often start is called.
    if (_presenter) return;
    _presenter = std::make_unique<InstallmentListPresenterImpl>(this);
    _list->show();
    _bottomBar->show();
    // Position the bar now, before the first list arrives.
    placeBottomBar();
    _presenter->loadList();
}

std::optional<BaseState::EventMap> InstallmentListPage::initEventBus() {
    QPointer<InstallmentListPage> self(this);
    return EventMap{{QString(EventNames::installRefreshLoc), handler([self](const QVariant&) {
                         // An event that comes before start is dropped without loss, because start
                         // loads the list anyway.
                         if (self && self->_presenter) self->_presenter->refreshLocal();
                     })}};
}

void InstallmentListPage::onGetList(const std::optional<QList<Installment>>& list) {
    // No list leaves the rows as they are, but the callback below still runs, so that a refresh
    // spinner doesn't turn forever.
    if (list) {
        // Remembered because setPlans resets the model, which clears the current index.
        const int current = _list->currentIndex().row();
        _model->setPlans(*list);
        _sortButton->setVisible(list->size() >= kSortButtonMinPlans);
        // Clamped to the new last row: with row 5 current and 3 plans left there are 4 rows, so
        // row 3, the tips, becomes current. The tips row also means that there is always a row to
        // select.
        if (current >= 0) _list->setCurrentIndex(_model->index(std::min(current, _model->rowCount() - 1), 0));
    }
    if (_onListUpdated) _onListUpdated();
}

QCoro::Task<> InstallmentListPage::startRefresh() {
    // Here start does the loading itself, so there is nothing to await and the task ends before
    // the list has arrived; otherwise it ends with the load.
    if (!_presenter) start();
    else co_await _presenter->loadList();
}

void InstallmentListPage::startAdd() { InstallmentSubmitPage::open(this); }

void InstallmentListPage::openPlan(int row) {
    // The tips row has no plan and opens nothing.
    if (const Installment* plan = _model->planAt(row)) InstallmentDetailPage::open(this, *plan);
}

void InstallmentListPage::showSortMenu() {
    if (!_presenter) return;
    const SortFilter current = _presenter->sortFilter();
    // A sort type outside the known range is shown as type 0, so one entry is always marked.
    const int currentType = (current.type >= 0 && current.type < InstallmentListPresenterImpl::kSortTypeCount) ? current.type : 0;
    QPointer<InstallmentListPage> self(this);
    QList<ZTSimpleDialogOption*> options;
    for (const auto& [type, label] : instListSortTypes()) {
        const bool selected = type == currentType;
        const QString text = selected ? label + (current.asc ? QStringLiteral(" ↑") : QStringLiteral(" ↓")) : label;
        auto* option = new ZTSimpleDialogOption(text, {}, true, selected,
                                                selected ? std::optional<QColor>(base::theme().colorScheme.secondary)
                                                         : std::optional<QColor>(base::theme().textMain));
        option->setObjectName(QStringLiteral("InstallmentSort%1").arg(type));
        QPointer<ZTSimpleDialogOption> row(option);
        const int chosen = type;
        // Choosing the marked entry again flips the direction, while another entry keeps the
        // present one. With type 1 ascending, tapping 1 sorts it descending and tapping 3 sorts by
        // 3 ascending.
        const bool asc = selected ? !current.asc : current.asc;
        option->setOnTap([self, row, chosen, asc] {
            // Closes the menu before sorting. The option and the page are checked separately, as
            // either may be gone by then.
            if (row) OverlayRoute::closeRouteOf(row);
            if (self && self->_presenter) self->_presenter->sort(chosen, asc);
        });
        options.append(option);
    }
    showSimpleDialog(this,
                     new ZTSimpleDialogTitle(S::current().installment_sort_title(), S::current().installment_sort_subtitle()),
                     options);
}

void InstallmentListPage::showNoteDialog() {
    platform_utils::DialogReactOptions options;
    options.title = S::current().installment_incount_not();
    options.message = S::current().installment_incount_not_tips();
    options.confirmText = S::current().common_close();
    options.withCancel = false;
    options.barrierDismissible = true;
    platform_utils::showDialogReact(std::move(options));
}

bool InstallmentListPage::eventFilter(QObject* watched, QEvent* event) {
    // Follows the body's own size, which the layout sets.
    if (watched == _body && event->type() == QEvent::Resize) placeBottomBar();
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = _list->indexAt(mouse->position().toPoint());
            // The tips row and the space around the rows give null here, and the event goes on to
            // the list as usual.
            if (const Installment* plan = index.isValid() ? _model->planAt(index.row()) : nullptr) {
                // visualRect is in viewport coordinates, like the mouse position, and is the whole
                // row, as noteRect expects. A plan without a note gives an empty rectangle that
                // contains no point, so the tap opens the plan.
                const QRect note = InstallmentItemWidget::noteRect(_list->visualRect(index), *plan);
                if (note.contains(mouse->position().toPoint())) showNoteDialog();
                else openPlan(index.row());
                // Consumes the release, so the view doesn't handle the same click as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InstallmentListPage::setBottomBarVisible(bool visible) {
    // Repeated reports of the same state while scrolling must not each start an animation.
    if (visible == _barVisible) return;
    _barVisible = visible;
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(_barOffset);
    // The offset is a share of the bar's height: 0 is fully shown and 1 fully hidden.
    animation->setEndValue(visible ? 0.0 : 1.0);
    QPointer<InstallmentListPage> self(this);
    connect(animation, &QVariantAnimation::valueChanged, this, [self](const QVariant& value) {
        if (!self) return;
        self->_barOffset = value.toDouble();
        self->placeBottomBar();
    });
    // The animation deletes itself at the end, so no pointer to it is kept.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void InstallmentListPage::placeBottomBar() {
    const QRect area = _body->rect();
    // The list fills the whole body and runs beneath the bar. The 72 px that the tips row adds at
    // its end let the last text scroll clear of the 64 px bar.
    _list->setGeometry(area);
    // In a body 600 px high the bar's top is at 536 when shown, 568 at offset 0.5 and 600, just
    // below the edge, when hidden.
    const int y = area.bottom() + 1 - kInstListBarHeight + int(_barOffset * kInstListBarHeight);
    _bottomBar->setGeometry(0, y, area.width(), kInstListBarHeight);
    _bottomBar->raise();
}

void InstallmentListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBottomBar();
    // The tips wrap to the width, so a new width can change their height and the rows need to be
    // measured again.
    _list->doItemsLayout();
}

void InstallmentListPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The list's own background is transparent, so this fill is what shows between the cards.
    painter.fillRect(rect(), base::theme().scaffoldBackground);
}
