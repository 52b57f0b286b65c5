/*
 * Shows the repeat tasks in a list with a sliding bottom bar and turns clicks, keys and menu picks
 * into page openings or sort requests. The presenter is created after a short delay, so the
 * methods that use it first check that it exists. Results come back through onGetList, which fills
 * the model and decides whether the sort button shows. Clicks are resolved in the event filter
 * with the delegate's own rectangles, because the cards and their buttons are painted and are not
 * widgets.
 */
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>

#include "core/eventbus/event_names.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/scroll_hide_view_wrapper.h"
#include "ui/cycle/repeattask/detail/repeat_task_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Equal to the space the tips row leaves below its text, so the bar covers no tip when the list is
// scrolled to its end.
constexpr int kRepeatListBarHeight = RepeatTaskItemWidget::kTipsBottomInset;

QString repeatSortColumnText(int column) {
    const S& s = S::current();
    switch (column) {
    case 1: return s.repeattast_sort_status();
    case 2: return s.repeattast_sort_count();
    case 3: return s.repeattast_sort_type();
    // Column 0 lands here, as does any number without a case.
    default: return s.repeattast_sort_time();
    }
}

}  // namespace

RepeatTaskListPage::RepeatTaskListPage(std::function<void()> onLoaded, QWidget* parent)
    : QWidget(parent), _onLoaded(std::move(onLoaded)) {
    setObjectName(QStringLiteral("RepeatTaskListPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _model = new RepeatTaskListModel(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("RepeatTaskList"));
    _list->setModel(_model);
    _list->setItemDelegate(new RepeatTaskItemWidget(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(24);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->setFocusPolicy(Qt::StrongFocus);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    // Two filters are needed: mouse events arrive at the viewport, key presses at the view itself.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    column->addWidget(new ZTRefreshIndicatorAdaptive(_list, this), 1);
    installRowActivationKeys(_list, [this](int row) { openTask(row); });

    // A child of the page that is not added to the layout, so it floats over the list and
    // _placeBar has to set its place and size.
    _bar = new QWidget(this);
    _bar->setObjectName(QStringLiteral("RepeatTaskListBar"));
    _bar->setAutoFillBackground(true);
    auto* barRow = new QHBoxLayout(_bar);
    barRow->setContentsMargins(12, 12, 12, 12);
    barRow->setSpacing(12);
    // The callbacks below share this guarded pointer and do nothing once the page is gone.
    QPointer<RepeatTaskListPage> self(this);
    _sortButton = new ZTButtonCommon(QString(), [self] {
        if (self) self->showSortMenu();
    }, QIcon(), _bar);
    _sortButton->setObjectName(QStringLiteral("RepeatTaskSortButton"));
    _sortButton->setToolTip(S::current().installment_sort_title());
    _sortButton->setFixedWidth(48);
    // Stays hidden until onGetList has seen at least kSortButtonFrom tasks.
    _sortButton->hide();
    _addButton = new ZTButtonCommon(S::current().common_add_with_plus(), [self] {
        if (self) self->startAdd();
    }, QIcon(), _bar);
    _addButton->setObjectName(QStringLiteral("RepeatTaskAddButton"));
    barRow->addWidget(_sortButton);
    barRow->addWidget(_addButton, 1);
    _barAnimation = new QPropertyAnimation(_bar, "pos", this);
    _barAnimation->setDuration(250);
    _barAnimation->setEasingCurve(QEasingCurve::InOutCubic);

    _scrollHide = new ScrollHideViewWrapper(this);
    _scrollHide->init(_list, [self](bool visible) {
        if (self) self->_setBarVisible(visible);
    });

    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        // The colour is drawn into the pixmap, so a change of theme needs a new icon.
        _sortButton->setIcon(QIcon(AppIcons::glyphPixmap(QStringLiteral("sort"), 20, theme.colorScheme.onSecondary,
                                                          devicePixelRatioF())));
        QPalette barPalette = _bar->palette();
        barPalette.setColor(QPalette::Window, base::withOpacity(theme.scaffoldBackground, 0.96));
        _bar->setPalette(barPalette);
        _list->viewport()->update();
        update();
    });
    initState();
    // Until this fires _presenter is null: startRefresh and onSortPicked do nothing and
    // showSortMenu returns null.
    Delays::current().after(kPresenterDelayMs, this, [self] {
        if (!self) return;
        self->_presenter = std::make_unique<RepeatTaskListPresenterImpl>(self.data());
        self->startRefresh();
    });
}

RepeatTaskListPage::~RepeatTaskListPage() {
    // Runs while _list still exists, since child widgets are deleted later, in the QWidget
    // destructor.
    _scrollHide->dispose();
    dispose();
}

std::optional<BaseState::EventMap> RepeatTaskListPage::initEventBus() {
    QPointer<RepeatTaskListPage> self(this);
    EventMap map;
    map.emplace_back(QString(EventNames::repeatTaskRefreshLoc), handler([self](const QVariant&) {
                         // An event that comes before the presenter exists can be dropped, because
                         // the delayed start refreshes anyway.
                         if (!self || !self->_presenter) return;
                         self->_presenter->refreshLocal();
                         self->startRefresh();
                     }));
    return map;
}

// A result without a list leaves the rows, the selection and the sort button alone but still runs
// _onLoaded.
void RepeatTaskListPage::onGetList(const std::optional<QList<RepeatTask>>& tasks) {
    if (tasks) {
        // Read before setTasks, because the model reset clears the current index.
        const int current = _list->currentIndex().row();
        _model->setTasks(*tasks);
        // Keeps the old row number, not the old task. Row 5 with 3 tasks left becomes 2, and -1
        // (nothing current) becomes 0, so the tips row is not selected. An empty list is left out
        // because clamp needs its upper bound to be no lower than 0.
        if (!tasks->isEmpty())
            _list->setCurrentIndex(_model->index(std::clamp(current, 0, int(tasks->size()) - 1)));
        _sortButton->setVisible(tasks->size() >= kSortButtonFrom);
    }
    if (_onLoaded) _onLoaded();
}

void RepeatTaskListPage::startRefresh() {
    if (_presenter) _presenter->startRefresh();
}

void RepeatTaskListPage::startAdd() { RepeatTaskSubmitPage::open(this, std::nullopt); }

// The tips row and -1 have no task and open nothing; the same holds for openRecords.
void RepeatTaskListPage::openTask(int row) {
    if (const RepeatTask* task = _model->taskAt(row)) RepeatTaskSubmitPage::open(this, *task);
}

void RepeatTaskListPage::openRecords(int row) {
    if (const RepeatTask* task = _model->taskAt(row)) RepeatTaskDetailPage::open(this, *task);
}

// The returned menu deletes itself when it closes, so a caller must neither delete it nor keep the
// plain pointer.
QMenu* RepeatTaskListPage::showSortMenu() {
    // _sortMenu is a QPointer and turns null by itself once the closed menu is deleted.
    if (_sortMenu) _sortMenu->close();
    if (!_presenter) return nullptr;
    const S& s = S::current();
    const ThemeData& theme = base::theme();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("RepeatTaskSortMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* header = menu->addAction(s.installment_sort_title() + QLatin1Char('\n') + s.installment_sort_subtitle());
    // Disabled so that it acts as a title and cannot be picked.
    header->setEnabled(false);
    menu->addSeparator();
    const SortFilter& current = _presenter->sortFilter();
    QPointer<RepeatTaskListPage> self(this);
    for (int column = 0; column < RepeatTaskListPresenterImpl::kSortColumns; ++column) {
        QAction* action = menu->addAction(repeatSortColumnText(column));
        action->setData(column);
        // The active column is set in bold, with an arrow for its direction.
        if (column == current.type) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            action->setIcon(QIcon(AppIcons::glyphPixmap(current.asc ? QStringLiteral("arrow_upward")
                                                                    : QStringLiteral("arrow_downward"),
                                                        18, theme.colorScheme.secondary, devicePixelRatioF())));
        }
        connect(action, &QAction::triggered, this, [self, column] {
            if (self) self->onSortPicked(column);
        });
    }
    _sortMenu = menu;
    // The menu opens upwards from the button, or from the page's bottom left corner while the
    // button is hidden. With the button at y 700 and a menu 180 high, its top is at 516.
    const QPoint at = _sortButton->isVisible() ? _sortButton->mapToGlobal(QPoint(0, 0))
                                               : mapToGlobal(rect().bottomLeft());
    menu->popup(QPoint(at.x(), at.y() - menu->sizeHint().height() - 4));
    return menu;
}

void RepeatTaskListPage::onSortPicked(int column) {
    if (!_presenter) return;
    // The page keeps no sort state of its own; the presenter's filter is read afresh for each
    // pick.
    const SortFilter next = RepeatTaskListPresenterImpl::nextSort(_presenter->sortFilter(), column);
    _presenter->sort(next.type, next.asc);
}

void RepeatTaskListPage::_setBarVisible(bool visible) {
    // Repeated reports of the same state must not restart the slide.
    if (_barVisible == visible) return;
    _barVisible = visible;
    _placeBar(true);
}

// In a page 600 high the bar sits at y 540 when shown and at 600 when hidden, just past the lower
// edge, where the page clips it.
void RepeatTaskListPage::_placeBar(bool animate) {
    const QPoint shown(0, height() - kRepeatListBarHeight);
    const QPoint target = _barVisible ? shown : QPoint(0, height());
    _bar->resize(width(), kRepeatListBarHeight);
    // A slide still running would otherwise overwrite the move below.
    _barAnimation->stop();
    if (!animate || !isVisible()) {
        _bar->move(target);
        return;
    }
    // Starting from the present position lets a slide that is reversed halfway turn back without a
    // jump.
    _barAnimation->setStartValue(_bar->pos());
    _barAnimation->setEndValue(target);
    _barAnimation->start();
}

void RepeatTaskListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size changes both width and target, so the bar is put in place at once, which also
    // ends a running slide.
    _placeBar(false);
    _bar->raise();
}

bool RepeatTaskListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event position, indexAt and visualRect all use viewport coordinates, so no mapping
        // is needed.
        const QModelIndex index = _list->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() && _model->taskAt(index.row())) {
            const QRect row = _list->visualRect(index);
            // Tested first because the button lies inside the card, whose rectangle would match as
            // well.
            if (RepeatTaskItemWidget::recordsButtonRect(row).contains(mouse->position().toPoint()))
                openRecords(index.row());
            else if (RepeatTaskItemWidget::cardRect(row).contains(mouse->position().toPoint()))
                openTask(index.row());
            // The release is consumed for the whole task row, including the margin around the
            // card, where nothing opens.
            return true;
        }
    }
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+F10 counts as the Menu key. Without a current row openRecords receives -1 and does
        // nothing.
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier)) {
            openRecords(_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Provides the background for the list too, whose viewport is transparent.
void RepeatTaskListPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), base::theme().scaffoldBackground);
}
