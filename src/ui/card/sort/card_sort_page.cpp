#include "ui/card/sort/card_sort_page.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/card/list/card_item_widget.h"
#include "ui/card/list/card_list_model.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

void CardSortPage::open(QWidget* context) {
    openDialogOrPage(context, QSize(460, 560), [](bool asDialog) { return new CardSortPage(asDialog); });
}

CardSortPage::CardSortPage(bool dialogMode, QWidget* parent)
    : QWidget(parent), _dialogMode(dialogMode), _presenter(std::make_unique<CardSortPresenterImpl>()) {
    setObjectName(QStringLiteral("CardSortPage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _list = new ReorderableListView(this);
    _list->setObjectName(QStringLiteral("CardSortList"));
    _model = new CardListModel(_list);
    _list->setModel(_model);
    _list->setItemDelegate(new CardItemWidget(true, _list));
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* body = sort_page::buildBody(_list, this);
    connect(_list, &ReorderableListView::rowMoved, this, [this](int from, int to) {
        const bool wasChanged = _presenter->changed();
        _presenter->move(from, to);
        if (!wasChanged) buildAppBar();
    });
    base::followTheme(this, [this] {
        update();
        _list->viewport()->update();
    });
    _column->addWidget(body, 1);
    buildAppBar();
    _list->setFocus();
    // The cards load after the first frame.
    QPointer<CardSortPage> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->_loadList();
    }, Qt::QueuedConnection);
}

CardSortPage::~CardSortPage() = default;

void CardSortPage::_loadList() {
    _presenter->loadList();
    _model->setCards(_presenter->cards());
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(0, 0));
}

QString CardSortPage::actionState() const {
    if (!_presenter->changed()) return QStringLiteral("none");
    return _presenter->saving() ? QStringLiteral("saving") : QStringLiteral("save");
}

void CardSortPage::buildAppBar() {
    QPointer<CardSortPage> self(this);
    const QList<QWidget*> actions = sort_page::saveActions(_presenter->changed(), _presenter->saving(), [self] {
        if (self) self->save();
    }, QStringLiteral("CardSort"));
    ZTAppBarOptions bar;
    bar.title = S::current().card_sort_title();
    bar.actions = actions;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    bar.centerTitle = false;
    if (_dialogMode) bar.closeIcon = base::Glyph::Close;
    sort_page::placeAppBar(_column, _appBar, ZTAppBar::build(std::move(bar), this));
}

QCoro::Task<> CardSortPage::save() {
    if (!_presenter->changed() || _presenter->saving()) co_return;
    QPointer<CardSortPage> self(this);
    QCoro::Task<bool> saving = _presenter->save();
    buildAppBar();
    const bool saved = co_await std::move(saving);
    if (!self) co_return;
    if (saved) {
        if (!OverlayRoute::closeRouteOf(this)) popRoute(this);
        co_return;
    }
    buildAppBar();
}

void CardSortPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
