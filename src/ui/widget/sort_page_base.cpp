/*
 * Runs a drag-to-sort page whose order lives in a subclass. A moved row goes from the list to
 * moveRow(), and the app bar is then rebuilt from what the hooks report. Saving starts the
 * subclass's task, shows its progress in the bar, and ends by closing the page or rebuilding the
 * bar.
 */
#include "ui/widget/sort_page_base.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

// The bar isn't built here, because its title and state come from pure virtual hooks that can't be
// called until the subclass is constructed; ready() does it.
SortPageBase::SortPageBase(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _list = new ReorderableListView(this);
    _list->setObjectName(_options.listName);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body = sort_page::buildBody(_list, this);
    _column->addWidget(_body, 1);
    // Under a hidden body the bar stays at the top.
    _column->addStretch(0);
    connect(_list, &ReorderableListView::rowMoved, this, [this](int from, int to) {
        // Read before moveRow() alters the order, so that the first change rebuilds the bar and
        // later moves leave it alone.
        const bool wasChanged = orderChanged();
        moveRow(from, to);
        if (!wasChanged) rebuildAppBar();
    });
    base::followTheme(this, [this] {
        update();
        _list->viewport()->update();
    });
}

SortPageBase::~SortPageBase() = default;

void SortPageBase::ready() {
    rebuildAppBar();
    _list->setFocus();
}

void SortPageBase::setBodyVisible(bool visible) {
    _body->setVisible(visible);
    // The stretch takes the room of a hidden body.
    _column->setStretch(_column->count() - 1, visible ? 0 : 1);
    if (visible) _list->setFocus();
}

QString SortPageBase::actionState() const {
    if (!orderChanged()) return QStringLiteral("none");
    return orderSaving() ? QStringLiteral("saving") : QStringLiteral("save");
}

void SortPageBase::rebuildAppBar() {
    QPointer<SortPageBase> self(this);
    ZTAppBarOptions bar;
    bar.title = title();
    // The guarded pointer turns a tap into a no-op once the page is gone.
    bar.actions = sort_page::saveActions(orderChanged(), orderSaving(), [self] {
        if (self) self->save();
    }, _options.namePrefix);
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    bar.centerTitle = _options.centerTitleOnWideWindows && !Responsive::isMobile(this);
    if (_options.showClose) bar.closeIcon = base::Glyph::Close;
    sort_page::placeAppBar(_column, _appBar, ZTAppBar::build(std::move(bar), this));
}

QCoro::Task<> SortPageBase::save() {
    if (!orderChanged() || orderSaving()) co_return;
    QPointer<SortPageBase> self(this);
    // The task starts running at the call, so the bar is rebuilt after it to pick up the saving
    // state.
    QCoro::Task<bool> saving = saveOrder();
    rebuildAppBar();
    const bool saved = co_await std::move(saving);
    // The page may be destroyed during the wait; no member may be touched before this check.
    if (!self) co_return;
    if (saved) {
        popRoute(this);
        co_return;
    }
    rebuildAppBar();
}

void SortPageBase::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
