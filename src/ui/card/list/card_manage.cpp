/*
 * Shows the cards as a page with an app bar, type chips and a list, and offers copying, editing,
 * deleting and sorting. The presenter supplies the cards, the type counts and the chosen type; it
 * answers through onGetList() and onDelete(), and rebuild() then carries its state into the model,
 * the chips and the visible layer. Refreshes come from a delayed first load, from bus events and
 * from the user. A placeholder covers the body until the first onGetList(). Callbacks that may run
 * after the page is gone hold a QPointer to it and check it first.
 */
#include "ui/card/list/card_manage.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "card/card_manage_presenter_impl.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/card/list/card_item_widget.h"
#include "ui/card/list/card_list_model.h"
#include "ui/card/sort/card_sort_page.h"
#include "ui/card/submit/card_submit_page.h"
#include "ui/responsive/responsive_views.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"
#include "utils/platform_utils.h"

namespace {

constexpr int kCardManageMargin = 12;

// A choice row of the dialogs that closes its dialog before acting.
ZTSimpleDialogOption* cardManageOption(const QString& text, std::function<void()> action) {
    auto* option = new ZTSimpleDialogOption(text, {}, true);
    QPointer<ZTSimpleDialogOption> self(option);
    // The dialog closes first, so that anything the action opens is not closed with it. The action
    // runs even if the row is already gone.
    option->setOnTap([self, action] {
        if (self) OverlayRoute::closeRouteOf(self);
        action();
    });
    return option;
}

}  // namespace

CardManage::CardManage(QWidget* parent) : QWidget(parent), _presenter(std::make_unique<CardManagePresenterImpl>(this)) {
    setObjectName(QStringLiteral("CardManage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    auto* stackHost = new QWidget(this);
    _stack = new QStackedLayout(stackHost);
    // The first widget of a stacked layout becomes the current one, so the page opens on the
    // placeholder.
    _placeholder = new LazyLoadEmptyPage({}, stackHost);
    _stack->addWidget(_placeholder);

    _body = new QWidget(stackHost);
    auto* bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    _chipScroll = new QScrollArea(_body);
    _chipScroll->setObjectName(QStringLiteral("CardManageChips"));
    _chipScroll->setFixedHeight(56);
    _chipScroll->setFrameShape(QFrame::NoFrame);
    _chipScroll->setWidgetResizable(true);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _chipScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _chipRow = new QWidget;
    _chipRow->setAutoFillBackground(false);
    _chipLine = new QHBoxLayout(_chipRow);
    _chipLine->setContentsMargins(kCardManageMargin, 12, kCardManageMargin, 8);
    _chipLine->setSpacing(12);
    _chipScroll->setWidget(_chipRow);
    _chipScroll->viewport()->setAutoFillBackground(false);
    // Stays hidden until rebuildChips() finds that there are chips to show.
    _chipScroll->hide();
    bodyColumn->addWidget(_chipScroll);

    auto* listHost = new QWidget(_body);
    auto* listGrid = new QGridLayout(listHost);
    listGrid->setContentsMargins(kCardManageMargin, kCardManageMargin, kCardManageMargin, 0);
    _model = new CardListModel(this);
    _list = new QListView(listHost);
    _list->setObjectName(QStringLiteral("CardManageList"));
    _list->setModel(_model);
    _list->setItemDelegate(new CardItemWidget(false, _list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(24);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->setFocusPolicy(Qt::StrongFocus);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    // Lets eventFilter() see Delete and Backspace before the list does.
    _list->installEventFilter(this);
    QPointer<CardManage> self(this);
    _indicator = new ZTRefreshIndicator(_list, [self]() -> QCoro::Task<> {
        if (self) co_await self->_refreshByUser();
    });
    listGrid->addWidget(_indicator, 0, 0);

    _emptyHint = new QWidget(listHost);
    _emptyHint->setObjectName(QStringLiteral("CardManageEmpty"));
    auto* emptyColumn = new QVBoxLayout(_emptyHint);
    // One part of stretch above and two below place the hint a third of the way down the spare
    // height.
    emptyColumn->addStretch(1);
    auto* none = new QLabel(S::current().card_manage_no_date(), _emptyHint);
    none->setAlignment(Qt::AlignCenter);
    auto* what = new QPushButton(S::current().card_manage_guide(), _emptyHint);
    what->setObjectName(QStringLiteral("CardManageGuideLink"));
    what->setFlat(true);
    what->setCursor(Qt::PointingHandCursor);
    connect(what, &QPushButton::clicked, this, [this] { _gotoUserGuide(); });
    emptyColumn->addWidget(none);
    emptyColumn->addSpacing(12);
    emptyColumn->addWidget(what, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    // Shares the grid cell with the refresh indicator that holds the list; rebuild() shows one of
    // the two.
    listGrid->addWidget(_emptyHint, 0, 0);
    _emptyHint->hide();
    bodyColumn->addWidget(listHost, 1);
    _stack->addWidget(_body);
    _column->addWidget(stackHost, 1);

    // Mouse clicks come through here and the keyboard through the activation keys below; both lead
    // to the same options.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const Card* card = _model->cardAt(index.row())) showOptionSheet(*card);
    });
    installRowActivationKeys(_list, [this](int row) {
        if (const Card* card = _model->cardAt(row)) showOptionSheet(*card);
    });

    // Registered after the labels, chip row and list exist, because the callback touches them all.
    base::followTheme(this, [this, none, what] {
        base::styleLabel(none, base::theme().bodyMedium.size, 0, base::theme().hintColor);
        what->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }"
                                           "QPushButton:focus { text-decoration: underline; }")
                                .arg(base::theme().colorScheme.secondary.name()));
        rebuildChips();
        _list->viewport()->update();
        update();
    });
    // The bar and the chips take their texts when they are built, so a new language means building
    // them again.
    base::followLanguage(this, [this] {
        buildAppBar();
        rebuildChips();
    });
    // Comes after the list, which the bar takes as its scroll target, and before rebuild(), which
    // compares the layout stored here with the current one.
    buildAppBar();
    rebuild();
    initState();
    // The page fills in two steps: rebuild() has shown what the presenter holds behind the
    // placeholder, and this load, a quarter of a second later, leads to onGetList().
    Delays::current().after(250, this, [self] {
        if (self) self->_presenter->refreshAuto();
    });
}

CardManage::~CardManage() {
    // Done while the page's widgets still exist; the presenter itself is destroyed only after this
    // body, with the other members.
    _presenter->detachView();
    dispose();
}

void CardManage::open(QWidget* context) { gotoPage(context, new CardManage); }

QString CardManage::helpUrl() {
    // The path brings its own slash, so the base address is expected without one at its end.
    return ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/plugin/card_manage.html");
}

std::optional<BaseState::EventMap> CardManage::initEventBus() {
    QPointer<CardManage> self(this);
    return EventMap{{QString(EventNames::cardSubmit), handler([self](const QVariant&) {
                         if (self) self->_presenter->refreshAuto();
                     })},
                    {QString(EventNames::accountChange), handler([self](const QVariant&) {
                         if (!self) return;
                         // Any account change rebuilds the bar, but the list is refreshed from
                         // here only when nobody is logged in.
                         self->buildAppBar();
                         if (!AccountManager::instance().isLogin()) self->_presenter->refreshAuto();
                     })}};
}

QString CardManage::bodyState() const {
    // Has to be asked first: before loading, rebuild() may already have chosen the empty hint
    // behind the placeholder.
    if (!_loaded) return QStringLiteral("placeholder");
    return _emptyHint->isVisible() ? QStringLiteral("empty") : QStringLiteral("list");
}

// Keeps the order of typeCounts(), because rebuildChips() pairs texts and types by index. A type
// with three cards reads as its name followed by "(3)".
QStringList CardManage::chipTexts() const {
    QStringList out;
    if (!_presenter->showTypeChips()) return out;
    for (const auto& [type, count] : _presenter->typeCounts())
        out.append((type == CardManagePresenterImpl::kAllTypes ? S::current().all() : Card::getCardName(type)) +
                   QStringLiteral("(%1)").arg(count));
    return out;
}

void CardManage::onGetList(bool fromServer) {
    _loaded = true;
    rebuild();
    // Only the first answer schedules the sort guide; later refreshes find the flag set.
    if (!_guideScheduled) {
        _guideScheduled = true;
        QPointer<CardManage> self(this);
        Delays::current().after(300, this, [self] {
            if (self) self->_showSortGuide();
        });
    }
    // An answer that is not from the server leaves the button turning, since the server's is still
    // to come. _refresh is read after rebuild(), which may have replaced the bar and its button.
    if (fromServer && _refresh) _refresh->stopRefresh();
}

bool CardManage::isEmptyList() { return _presenter->shownCards().isEmpty(); }

void CardManage::onDelete() { rebuild(); }

void CardManage::rebuild() {
    // Row and focus are read before setCards(), whose model reset clears the current index.
    const int current = _list->currentIndex().row();
    const bool hadFocus = _list->hasFocus();
    _model->setCards(_presenter->shownCards());
    if (_model->rowCount() > 0)
        _list->setCurrentIndex(_model->index(std::clamp(current, 0, _model->rowCount() - 1)));
    rebuildChips();
    _stack->setCurrentWidget(_loaded ? _body : static_cast<QWidget*>(_placeholder));
    const bool empty = _presenter->shownCards().isEmpty();
    _emptyHint->setVisible(empty);
    _indicator->setVisible(!empty);
    // Focus returns only if the list had it, so a background refresh does not take it from another
    // widget.
    if (hadFocus && !empty) _list->setFocus();
    // The title is centred only off mobile, so the bar is built again when the layout kind has
    // changed since the last build.
    if (_barMobile != Responsive::isMobile(this)) buildAppBar();
}

// Throws away all the chips and builds them anew, so the counts, the selection and the theme
// colours need no updating one by one.
void CardManage::rebuildChips() {
    while (QLayoutItem* item = _chipLine->takeAt(0)) {
        // This can run inside a chip's own clicked signal, by way of _changeType(); deleting the
        // chip at once would destroy the sender during its call. The layout item is separate and
        // can go now.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const bool show = _presenter->showTypeChips();
    // Chips also wait for the first answer, so none appear over the placeholder.
    _chipScroll->setVisible(show && _loaded);
    if (!show) return;
    const ThemeData& theme = base::theme();
    const QStringList texts = chipTexts();
    const auto& counts = _presenter->typeCounts();
    for (int i = 0; i < counts.size(); ++i) {
        const int type = counts[i].first;
        auto* chip = new ZTChip(texts.value(i), _chipRow);
        chip->setObjectName(QStringLiteral("CardManageChip%1").arg(i));
        ZTChipLook look;
        const bool selected = type == _presenter->selectedType();
        look.background = selected ? theme.colorScheme.secondary : theme.chipBackground;
        look.text = selected ? theme.colorScheme.onSecondary : theme.textMain;
        look.bold = selected;
        look.radius = 16;
        chip->setLook(look);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setChecked(selected);
        connect(chip, &ZTChip::clicked, this, [this, type] { _changeType(type); });
        _chipLine->addWidget(chip);
    }
    // Keeps the chips at the left when they do not fill the row. The loop at the top takes this
    // stretch out again too.
    _chipLine->addStretch(1);
}

void CardManage::_changeType(int type) {
    // The presenter has to switch first, as rebuild() reads both the shown cards and the selected
    // type from it.
    _presenter->changeType(type);
    rebuild();
}

// Builds a whole new bar each time and points _refresh at its new button. A refresh that is
// running shows on the button in place when it started.
void CardManage::buildAppBar() {
    const S& s = S::current();
    // Remembers which layout this bar was made for; rebuild() checks it.
    _barMobile = Responsive::isMobile(this);
    QPointer<CardManage> self(this);
    QList<QWidget*> actions;
    _refresh = new ZTRefreshAppBarButton([self] {
        if (self) self->_refreshByUser();
    });
    _refresh->setObjectName(QStringLiteral("CardManageRefresh"));
    actions.append(_refresh);
    ZTAppBar::SimpleBarActionOptions add;
    add.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png");
    add.tooltips = s.asset_add();
    QToolButton* addButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->_addCard();
    }, add);
    addButton->setObjectName(QStringLiteral("CardManageAdd"));
    actions.append(addButton);
    ZTAppBar::SimpleBarActionOptions options;
    options.tooltips = s.common_option();
    options.materialGlyph = QStringLiteral("settings");
    QToolButton* optionsButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->_showOptionDialog();
    }, options);
    optionsButton->setObjectName(QStringLiteral("CardManageOptions"));
    actions.append(optionsButton);

    ZTAppBarOptions bar;
    bar.title = s.card_manage_title();
    bar.centerTitle = !_barMobile;
    bar.actions = actions;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    // The old bar is handed over along with the new one, so that the new one takes its place in
    // the column.
    sort_page::placeAppBar(_column, _appBar, ZTAppBar::build(std::move(bar), this));
}

// A QCoro task starts running when called, so the app bar button can drop the result while the
// refresh indicator awaits it. The button's turning is ended in onGetList(), not here.
QCoro::Task<> CardManage::_refreshByUser() {
    if (_refresh) _refresh->startRefresh();
    // The presenter lives as long as the page and drops replies after it.
    co_await _presenter->refreshByUser();
}

void CardManage::_addCard() {
    // Without a login the submit page does not open.
    if (!AccountManager::instance().checkLogin()) return;
    // No card means a new one; the edit option passes the card to change.
    CardSubmitPage::show(this, std::nullopt);
}

// The options copy the card, because the reference may point into the model's list, which a
// refresh can replace while the dialog is open. Copying needs no page, so those two actions skip
// the check on self.
void CardManage::showOptionSheet(const Card& card) {
    const S& s = S::current();
    QPointer<CardManage> self(this);
    QList<ZTSimpleDialogOption*> options{
        cardManageOption(s.card_copy_short(), [card] { CardManagePresenterImpl::onShare(card, true); }),
        cardManageOption(s.card_copy_full(), [card] { CardManagePresenterImpl::onShare(card, false); }),
        cardManageOption(s.common_edit(), [self, card] {
            if (self) CardSubmitPage::show(self, card);
        }),
        cardManageOption(s.common_delete(), [self, card] {
            if (self) self->_showDeleteConfirmDialog(card);
        }),
    };
    showSimpleDialog(this, new ZTSimpleDialogTitle(s.common_option()), options);
}

// Reached from the option dialog and from the Delete key. Nothing is removed until the confirm
// callback runs, and the list changes when the presenter calls onDelete().
void CardManage::_showDeleteConfirmDialog(const Card& card) {
    QPointer<CardManage> self(this);
    platform_utils::DialogReactOptions dialog;
    dialog.title = S::current().common_tips();
    dialog.message = S::current().delete_card_msg();
    dialog.themeColor = base::theme().colorScheme.error;
    dialog.confirmCallback = [self, card] {
        if (self) self->_presenter->deleteCard(card);
    };
    platform_utils::showDialogReact(std::move(dialog));
}

void CardManage::_showOptionDialog() {
    const S& s = S::current();
    QPointer<CardManage> self(this);
    QList<ZTSimpleDialogOption*> options{
        cardManageOption(s.common_sort(), [self] {
            if (self) CardSortPage::open(self);
        }),
        cardManageOption(s.title_guide(), [self] {
            if (self) self->_gotoUserGuide();
        }),
    };
    showSimpleDialog(this, new ZTSimpleDialogTitle(s.common_option()), options);
}

void CardManage::_showSortGuide() {
    // Asked when the delay is over, so it judges the number of cards shown by then, under the
    // current type filter.
    if (!CardManagePresenterImpl::needSortGuide(_presenter->shownCards().size())) return;
    const S& s = S::current();
    const QString title = s.card_sort_tip_title();
    const QString message = s.card_sort_tip_msg();
    const QString confirm = s.common_i_see();
    openSheet(this, [title, message, confirm](QWidget*) -> QWidget* {
        auto* sheet = new SimpleTipsSheet(title, message, confirm, [](QWidget* shown) {
            // Confirming is tied to the sheet's button and is recorded before the sheet closes.
            CardManagePresenterImpl::confirmSortGuide();
            OverlayRoute::closeRouteOf(shown);
        });
        sheet->setObjectName(QStringLiteral("CardSortGuide"));
        return sheet;
    });
}

void CardManage::_gotoUserGuide() {
    const QUrl url(helpUrl());
    // Only a web address goes to the system browser.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        functions::openUrl(url.toString(), false);
}

bool CardManage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            // With no current row the index gives -1 and cardAt() null, so the key goes on to the
            // list. Otherwise returning true keeps the list from handling it as well.
            if (const Card* card = _model->cardAt(_list->currentIndex().row())) {
                _showDeleteConfirmDialog(*card);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The chip area and the list are transparent, so this fill is the background seen behind them.
void CardManage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
