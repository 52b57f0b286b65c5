/*
 * Builds the currency management page and connects it to its presenter. The page asks the
 * presenter to refresh, search or store a selection, and lists come back through
 * onGetCurrencyList() and onSearch(). _fullList and _priceMap keep the last full result, so
 * clearing the search needs no new request and search hits are priced from the same map. A toggle
 * is written to the shown row, the full list and the presenter before the change is announced.
 * Refreshes are coroutines the page may not outlive, so code after a wait checks a guarded pointer
 * first.
 */
#include "ui/currency/currency_manage_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "currency/base_currency_notifier.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/base_currency_widget.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_manage_item_widget.h"
#include "ui/widget/list_row_widgets.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"

namespace {

// Enter and Return in a line edit run the action and go no further.
class CurrencySearchEnterFilter final : public QObject {
public:
    CurrencySearchEnterFilter(QLineEdit* field, std::function<void()> onEnter)
        : QObject(field), _onEnter(std::move(onEnter)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (_onEnter) _onEnter();
                // Reporting the event as handled also keeps it from the line edit, so the field's
                // own returnPressed signal is not sent for these keys.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _onEnter;
};

}  // namespace

CurrencyManagePage::CurrencyManagePage(bool asSheet, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<CurrencyManagePresenterImpl>(this)) {
    setObjectName(QStringLiteral("CurrencyManagePage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _model = new CurrencyListModel(this);
    // The base currency, the list's header and the search row are its first
    // row, so they scroll away with the currencies on a small window.
    _model->setLeadingRows(1);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("CurrencyManageList"));
    _list->setModel(_model);
    auto* rowDelegate = new CurrencyManageItemWidget(_list);
    _list->setItemDelegate(rowDelegate);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(24);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->setFocusPolicy(Qt::StrongFocus);

    // The callbacks given to the refresh controls and queued calls hold this guarded pointer,
    // since they may run when the page is already gone.
    QPointer<CurrencyManagePage> self(this);
    _refresh = new ZTRefreshAppBarButton([self] {
        // A QCoro task starts running when called, so the returned task can be dropped here.
        if (self) self->_startRefresh();
    });
    _refresh->setObjectName(QStringLiteral("currencyManageRefresh"));
    auto* help = new QToolButton;
    help->setObjectName(QStringLiteral("currencyManageHelp"));
    help->setAutoRaise(true);
    help->setCursor(Qt::PointingHandCursor);
    help->setToolTip(s.common_help());
    help->setAccessibleName(s.common_help());
    help->setText(QStringLiteral("?"));
    connect(help, &QToolButton::clicked, this, [] {
        const QUrl url(helpUrl());
        // Only a web address goes to the system browser.
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            functions::openUrl(url.toString(), false);
    });
    ZTAppBarOptions bar;
    bar.title = s.currency_manage_title();
    bar.centerTitle = true;
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    bar.actions = {_refresh, help};
    if (asSheet) bar.closeIcon = base::Glyph::Close;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 0, 12, 0);
    bodyColumn->setSpacing(0);
    auto* head = new QWidget(body);
    head->setObjectName(QStringLiteral("currencyListHead"));
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 12, 0, 0);
    headColumn->setSpacing(0);
    _baseWidget = new BaseCurrencyWidget(true, head);
    headColumn->addWidget(_baseWidget);
    headColumn->addSpacing(16);

    auto* group = new QWidget(head);
    group->setObjectName(QStringLiteral("currencyListGroup"));
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(16, 12, 16, 10);
    groupColumn->setSpacing(2);
    auto* groupTitle = new QLabel(s.currency_list(), group);
    auto* groupHint = new QLabel(s.currency_list_switch_hint(), group);
    groupHint->setWordWrap(true);
    groupColumn->addWidget(groupTitle);
    groupColumn->addWidget(groupHint);
    headColumn->addWidget(group);
    auto* divider1 = new QWidget(head);
    divider1->setFixedHeight(1);
    headColumn->addWidget(divider1);

    auto* searchRow = new QWidget(head);
    searchRow->setObjectName(QStringLiteral("currencySearchRow"));
    auto* searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(0, 0, 12, 0);
    searchLine->setSpacing(0);
    const bool mobile = Responsive::isMobile(static_cast<const QObject*>(this));
    auto* searchIcon = new QLabel(searchRow);
    // The size is chosen once, when the page is built; a later change of the window's width does
    // not alter it.
    searchIcon->setFixedSize(mobile ? 42 : 56, mobile ? 28 : 37);
    searchIcon->setAlignment(Qt::AlignCenter);
    _search = new QLineEdit(searchRow);
    _search->setObjectName(QStringLiteral("currencySearch"));
    _search->setPlaceholderText(s.common_search());
    _search->setClearButtonEnabled(true);
    searchLine->addWidget(searchIcon);
    searchLine->addWidget(_search, 1);
    headColumn->addWidget(searchRow);
    auto* divider2 = new QWidget(head);
    divider2->setFixedHeight(1);
    headColumn->addWidget(divider2);
    bodyColumn->addWidget(_list, 1);
    _rowWidgets = new ListRowWidgets(_list);
    // The delegate must know the row widgets to give row 0 the height of the head; without them it
    // would get the height of a currency row.
    rowDelegate->setWidgetRows(_rowWidgets);
    // Row 0 is the one leading row set on the model above; the two have to stay in step.
    _rowWidgets->place({{0, head}});

    _indicator = new ZTRefreshIndicator(body, [self]() -> QCoro::Task<> {
        // The captured pointer belongs to the lambda, not to the coroutine's frame, so it must not
        // be read after the wait; here it is used only before.
        if (self) co_await self->_startRefresh();
    }, true, this);
    column->addWidget(_indicator, 1);

    // textChanged is also sent when the clear button empties the field, which brings the full list
    // back.
    connect(_search, &QLineEdit::textChanged, this, [this] { _doSearch(); });
    // Enter in the search field goes into the list, on its first currency.
    // The field stands in the list's first row: the key ends here, so the
    // list under it does not take it as a tap on a row as well.
    new CurrencySearchEnterFilter(_search, [this] {
        const int first = _model->leadingRows();
        // With no currency shown, the focus stays in the field.
        if (_model->rowCount() > first) {
            _list->setFocus();
            // A current row that is already a currency is kept; only a missing one or a leading
            // row is replaced by the first currency.
            if (!_list->currentIndex().isValid() || _list->currentIndex().row() < first)
                _list->setCurrentIndex(_model->index(first));
        }
    });
    // Clicks on row 0 arrive here too and end in _toggleSelected(), which finds no currency there.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { _toggleSelected(index.row()); });
    installRowActivationKeys(_list, [this](int row) { _toggleSelected(row); });
    setTabOrder(_search, _list);

    base::followTheme(this, [this, group, groupTitle, groupHint, divider1, divider2, searchRow, searchIcon, help] {
        const ThemeData& t = base::theme();
        base::styleLabel(groupTitle, t.bodyLarge.size, 700, t.textMain);
        base::styleLabel(groupHint, t.bodySmall.size, 0, t.textSubtitle);
        const QString card = t.cardColor.name(QColor::HexArgb);
        // The selector by object name keeps the card's background and corners off the labels
        // inside the group.
        group->setStyleSheet(QStringLiteral("#currencyListGroup { background: %1; border-top-left-radius: 8px; "
                                            "border-top-right-radius: 8px; }").arg(card));
        // Makes the plain widget paint the background given in its style sheet.
        group->setAttribute(Qt::WA_StyledBackground);
        searchRow->setStyleSheet(QStringLiteral("#currencySearchRow { background: %1; }").arg(card));
        searchRow->setAttribute(Qt::WA_StyledBackground);
        _search->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; color: %1; "
                                              "font-size: %2px; padding: 8px 0; }")
                                   .arg(t.textMain.name(QColor::HexArgb))
                                   .arg(t.bodyMedium.size));
        for (QWidget* line : {divider1, divider2}) {
            line->setStyleSheet(QStringLiteral("background: %1;").arg(t.dividerColor.name(QColor::HexArgb)));
            line->setAttribute(Qt::WA_StyledBackground);
        }
        searchIcon->setPixmap(base::glyphPicture(base::Glyph::Search, 20, t.hintColor));
        // A width of 17 and a border of 1.5 on both sides make 20, so the radius of 10 turns the
        // button into a circle.
        help->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 700; font-size: 16px; border: 1.5px solid %1; "
                                           "border-radius: 10px; min-width: 17px; max-width: 17px; min-height: 17px; "
                                           "max-height: 17px; margin: 0 14px 0 6px; }")
                                .arg(t.appBarForeground.name(QColor::HexArgb)));
        _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
        // The delegate reads the theme while painting, so the rows need a repaint to take the new
        // colours.
        _list->viewport()->update();
        update();
    });
    _baseListener = baseCurrencyProvider().addListener([this] {
        // The rows hold finished prices, so they are worked out again from the map already at
        // hand; no fetch is needed.
        _model->reprice(_priceMap);
        _list->viewport()->update();
    });
    // A language switch shows the list as the page opens with it in the new
    // language: the stored list, fetched again when its names are of
    // another language. A typed keyword stays and narrows the list anew.
    followLanguage(this, [self] {
        if (self) self->_followLanguage();
    });
    // After the first frame the page pulls itself, which runs the first
    // refresh.
    QMetaObject::invokeMethod(this, [self] {
        // Queued, so it runs from the event loop after the constructor has returned.
        if (self) self->_indicator->show();
    }, Qt::QueuedConnection);
}

CurrencyManagePage::~CurrencyManagePage() {
    // The listener captures a bare pointer to the page and has to be removed before the page is
    // gone.
    baseCurrencyProvider().removeListener(_baseListener);
    _presenter->detachView();
}

void CurrencyManagePage::show(QWidget* context) {
    // The choice is made on opening: a sheet with a close icon on desktop, a page of its own
    // elsewhere.
    if (Responsive::isDesktop(context)) {
        openSheet(context, [](QWidget*) { return new CurrencyManagePage(true); }, SheetOptions{});
    } else {
        gotoPage(context, new CurrencyManagePage(false));
    }
}

QString CurrencyManagePage::helpUrl() { return ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/multiple_currency.html"); }

QSize CurrencyManagePage::sizeHint() const { return QSize(560, 680); }

QCoro::Task<> CurrencyManagePage::_startRefresh() {
    QPointer<CurrencyManagePage> self(this);
    _refresh->startRefresh();
    // The first run passes force as false and later ones pass true. The flag is cleared before the
    // wait, so a second call during the first load already counts as a later one.
    const bool force = !_firstLoad;
    _firstLoad = false;
    co_await _presenter->startRefresh(force);
    // The page may have been destroyed during the wait, so self is tested before any member.
    // onGetCurrencyList() may have stopped the button already, hence the second test.
    if (self && _refresh->refreshing()) _refresh->stopRefresh();
}

QCoro::Task<> CurrencyManagePage::_followLanguage() {
    QPointer<CurrencyManagePage> self(this);
    co_await _presenter->startRefresh(false);
    // Without a keyword there is nothing to narrow. With one, the search has to run again, because
    // onGetCurrencyList() puts the full list into the model.
    if (!self || _search->text().trimmed().isEmpty()) co_return;
    _presenter->clearSearch();
    _doSearch();
}

void CurrencyManagePage::onGetCurrencyList(const std::optional<QList<Currency>>& list, bool stop) {
    // No list leaves the rows as they are, while an empty list clears them. The button is stopped
    // in either case when stop is set.
    if (list) {
        _fullList = *list;
        // The map is built from the new list before the model is filled, since the model takes its
        // row prices from it.
        _priceMap = currency_price_map::fromList(*list);
        _model->setCurrencies(*list, _priceMap);
    }
    if (stop) _refresh->stopRefresh();
}

void CurrencyManagePage::onSearch(const QList<Currency>& list) { _model->setCurrencies(list, _priceMap); }

void CurrencyManagePage::_doSearch() {
    // Trimmed first, so a field holding only spaces counts as empty and shows the full list.
    const QString keyword = _search->text().trimmed();
    if (keyword.isEmpty()) {
        _presenter->clearSearch();
        _model->setCurrencies(_fullList, _priceMap);
        return;
    }
    // The hits arrive through onSearch(), which replaces the rows.
    _presenter->search(keyword);
}

void CurrencyManagePage::_toggleSelected(int row) {
    const Currency* shown = _model->currencyAt(row);
    // None for the header row or a row past the end, so clicks and keys there change nothing.
    if (!shown) return;
    // A copy, because the pointer leads into the list that setSelected() changes below.
    Currency currency = *shown;
    // A value other than 1 counts as off, so a toggle from it switches the currency on.
    currency.setSelected(currency.iscommon != 1);
    _model->setSelected(row, currency.iscommon);
    // Search results are records apart from the full list's: mark those too.
    for (Currency& full : _fullList)
        if (full.symbol == currency.symbol) full.iscommon = currency.iscommon;
    _presenter->setSelect(currency);
    // Sent last, once the page's lists are updated and the presenter has been given the change.
    eventBus().sendEvent(EventNames::currencySelectChange);
}

void CurrencyManagePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Closing the sheet ends the page's work with the server at once; the
    // page itself goes a little later.
    if (_routeWatched) return;
    // The page is not yet inside a route while it is being constructed, so the lookup waits until
    // it is shown. If no route is found, the next show looks again.
    if (OverlayRoute* route = OverlayRoute::of(this)) {
        _routeWatched = true;
        connect(route, &OverlayRoute::closed, this, [this] { _presenter->stop(); });
    }
}

void CurrencyManagePage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
