/*
 * Shows the bills that carry one task's pack id, or a hint widget when there are none. The
 * constructor builds an app bar above a stack of list view and hint, then calls initState and
 * loads once. Each load builds a fresh list, hands it to the view's model and picks the stack
 * page. The events named in initEventBus run that same load again.
 */
#include "ui/cycle/repeattask/detail/repeat_task_detail_page.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"

namespace {

// The one group, titled with the number of bills it holds.
class RepeatTaskBillGroup : public BillGroupSingle {
public:
    explicit RepeatTaskBillGroup(int count) : _count(count) {}
    QString getTitle() const override { return RepeatTaskDetailPage::groupTitle(_count); }

private:
    int _count;
};

class RepeatTaskBillList : public RangeBillListSingleGroup {
public:
    // buildNewGroup hands this on by value, so a group keeps the count it was built with. That is
    // why load() sets it before refreshShared.
    int count = 0;
    std::shared_ptr<AbsBillGroup> buildNewGroup(const Bill&) override {
        return std::make_shared<RepeatTaskBillGroup>(count);
    }
};

}  // namespace

RepeatTaskDetailPage::RepeatTaskDetailPage(RepeatTask task, QWidget* parent) : QWidget(parent), _task(std::move(task)) {
    setObjectName(QStringLiteral("RepeatTaskDetailPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made without a parent and before the app bar, whose options need the pointer; the stack
    // takes ownership when the view is added to it.
    _view = new BillListView;
    _view->setObjectName(QStringLiteral("RepeatTaskBillList"));
    BillItemRowOptions rows;
    rows.fullDate = true;
    rows.showDate = true;
    _view->billModel()->setRowOptions(rows);
    ZTAppBarOptions bar;
    bar.title = S::current().repeattask_list_title();
    bar.tapScrollToTop = true;
    bar.primaryScroll = _view;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 0, 12, 0);
    _stack = new QStackedWidget(body);
    _stack->addWidget(_view);
    EmptyListHintOptions empty;
    empty.hint = S::current().common_no_bills();
    _empty = new EmptyListHintWidget(empty, _stack);
    _stack->addWidget(_empty);
    bodyColumn->addWidget(_stack);
    column->addWidget(body, 1);
    base::followTheme(this, [this] {
        setAutoFillBackground(true);
        // Works on a copy of the current palette, so every role except Window stays as it is.
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(palette);
    });
    // Both calls come last because load() uses _view, _stack and _empty.
    initState();
    load();
}

// The event handlers capture a plain this, and dispose() runs here while the members they reach
// still exist.
RepeatTaskDetailPage::~RepeatTaskDetailPage() { dispose(); }

void RepeatTaskDetailPage::open(QWidget* context, const RepeatTask& task) {
    // The page copies the task, so the reference has to live just for this call.
    gotoPage(context, new RepeatTaskDetailPage(task));
}

std::optional<BaseState::EventMap> RepeatTaskDetailPage::initEventBus() {
    EventMap map;
    // The payload is ignored: each of these events reads the whole list again.
    for (const QLatin1String name :
         {EventNames::billEdit, EventNames::billDelete, EventNames::billAdd, EventNames::billOnSyncSuccess})
        map.emplace_back(QString(name), handler([this](const QVariant&) { load(); }));
    return map;
}

QString RepeatTaskDetailPage::groupTitle(int count) {
    const S& s = S::current();
    // For 3 bills this gives the record label, "(3", the unit text and ")", with no spaces added
    // here.
    return s.repeattask_bill_record2() + QLatin1Char('(') + QString::number(count) + s.common_tiao() + QLatin1Char(')');
}

void RepeatTaskDetailPage::load() {
    // Starts empty and stays so without a usable pack id or when listByPackId throws, so those
    // cases end on the hint too.
    auto list = std::make_unique<RepeatTaskBillList>();
    // A task without a pack id has made no bills this page can find.
    if (_task.packId && *_task.packId > 0) {
        try {
            const auto bills = BillDao().listByPackId(AccountManager::instance().getLoginUserId(), *_task.packId);
            list->count = int(bills.size());
            list->refreshShared(bills);
        } catch (const std::exception& e) {
            logger::loge(QStringLiteral("RepeatTaskDetailPage: the bills cannot be read: ") + QString::fromUtf8(e.what()));
        }
    }
    // The previous list is destroyed here, so a pointer taken from list() must not be kept across
    // a load.
    _list = std::move(list);
    _view->billModel()->setRows(*_list);
    // The cast gives both branches the common type QWidget*.
    _stack->setCurrentWidget(_list->items.isEmpty() ? static_cast<QWidget*>(_empty) : _view);
}

QString RepeatTaskDetailPage::bodyState() const {
    return _stack->currentWidget() == _empty ? QStringLiteral("empty") : QStringLiteral("list");
}
