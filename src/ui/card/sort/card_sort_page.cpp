#include "ui/card/sort/card_sort_page.h"

#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/card/list/card_item_widget.h"
#include "ui/card/list/card_list_model.h"
#include "ui/responsive/responsive_views.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

void CardSortPage::open(QWidget* context) {
    if (Responsive::isDesktop(context)) {
        SheetOptions options;
        options.showAsDialog = true;
        openSheet(context, [](QWidget*) {
            auto* page = new CardSortPage(true);
            page->setMinimumSize(460, 560);
            return page;
        }, options);
        return;
    }
    gotoPage(context, new CardSortPage(false));
}

CardSortPage::CardSortPage(bool dialogMode, QWidget* parent)
    : QWidget(parent), _dialogMode(dialogMode), _presenter(std::make_unique<CardSortPresenterImpl>()) {
    setObjectName(QStringLiteral("CardSortPage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 0, 12, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(new SortTipsWidget(body));
    _list = new ReorderableListView(body);
    _list->setObjectName(QStringLiteral("CardSortList"));
    _model = new CardListModel(_list);
    _list->setModel(_model);
    _list->setItemDelegate(new CardItemWidget(true, _list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    _list->setMouseTracking(true);
    bodyColumn->addWidget(_list, 1);
    bodyColumn->addWidget(new ResponsiveListFooter(false, body));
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
    QList<QWidget*> actions;
    QPointer<CardSortPage> self(this);
    if (_presenter->changed()) {
        if (_presenter->saving()) {
            auto* spinner = new QToolButton;
            spinner->setObjectName(QStringLiteral("CardSortSaving"));
            spinner->setAutoRaise(true);
            auto* layout = new QVBoxLayout(spinner);
            layout->setContentsMargins(12, 0, 12, 0);
            layout->addWidget(new ZTActivityIndicator(base::theme().colorScheme.secondary, 10, spinner), 0,
                              Qt::AlignCenter);
            spinner->setMinimumSize(48, 40);
            actions.append(spinner);
        } else {
            ZTAppBar::SimpleBarActionOptions saveAction;
            saveAction.title = S::current().common_save();
            ThemeTextStyle style = base::theme().bodyLarge;
            style.weight = 700;
            style.color = base::theme().colorScheme.secondary;
            saveAction.titleTextStyle = style;
            QToolButton* button = ZTAppBar::buildSimpleBarAction([self] {
                if (self) self->save();
            }, saveAction);
            button->setObjectName(QStringLiteral("CardSortSave"));
            actions.append(button);
        }
    }
    ZTAppBarOptions bar;
    bar.title = S::current().card_sort_title();
    bar.actions = actions;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    bar.centerTitle = false;
    if (_dialogMode) bar.closeIcon = base::Glyph::Close;
    QWidget* next = ZTAppBar::build(std::move(bar), this);
    if (_appBar) {
        _column->replaceWidget(_appBar, next);
        _appBar->hide();
        _appBar->deleteLater();
    } else {
        _column->insertWidget(0, next);
    }
    _appBar = next;
    _appBar->show();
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
