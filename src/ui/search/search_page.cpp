/*
 * Builds the search page and keeps its widgets in step with the presenter: input goes to the
 * presenter, which answers through onGetListFromLocal, onSearchFailed and onSearchStateChanged.
 * The page itself keeps just two panel flags and whether a search has answered; criteria, result
 * and loading state are read from the presenter. Changes to the panel flags end in _animatePanels,
 * which moves the panels and the dimming layer and then calls _refreshBar for titles, spinner and
 * empty hint. Those two methods and _layoutResultArea use the child widgets unchecked, so the
 * constructor has to create them all first.
 */
#include "ui/search/search_page.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include "book/book_manager.h"
#include "core/eventbus/event_names.h"
#include "core/snyc/sync_state.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "search/search_presenter_impl.h"
#include "ui/base/language_applier.h"
#include "ui/base/overlay_route.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/home/home_watch.h"
#include "ui/search/bill_list_stat_summary_widget.h"
#include "ui/search/date_filter_panel.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_result_list.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Times the dimming layer's fade alone; the panels get no duration from here.
constexpr int kSearchFadeMs = 250;

// Takes the focus from the keyword box (the on-screen keyboard hides).
void searchDropKeyboard(QWidget* page) {
    // The focus widget is application-wide, so a line edit outside the given widget keeps its
    // focus.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        if (page->isAncestorOf(field)) field->clearFocus();
    }
}

// The window the page opens in, for its width class: the parent's, else
// the shown main window.
const QObject* searchHostWindow(QWidget* parent) {
    // A page built without a parent would count as its own window, hence the search for a real
    // one. There may be no active window while another application is in front, so the visible
    // main window comes next.
    if (parent) return parent->window();
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits("MainWindow")) return top;
    return nullptr;
}

}  // namespace

// --- the filter bar's entries ------------------------------------------------

SearchFilterButton::SearchFilterButton(bool open, bool highlighted, const QString& title, std::function<void()> onTap,
                                       QWidget* parent)
    : QAbstractButton(parent), _open(open), _highlighted(highlighted) {
    setText(title);
    // Reached by Tab; a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Expanding width lets the entries share the bar evenly, while the height stays at the 40
    // pixels of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With tab-only focus a click does not take the focus from a line edit, so it is dropped here
    // by hand. Mouse, Space and the click() of keyPressEvent all arrive at this handler.
    connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
        searchDropKeyboard(window());
        if (onTap) onTap();
    });
}

void SearchFilterButton::setState(bool open, bool highlighted, const QString& title) {
    _open = open;
    _highlighted = highlighted;
    setText(title);
    setAccessibleName(title);
    // Setting an unchanged text repaints nothing, so a change of the flags alone needs this call.
    update();
}

// Measured in normal weight. The 40 extra pixels hold the arrow, the gaps and 10 pixels on each
// side, and the marked title, drawn in DemiBold, can grow by 10 pixels before it is elided.
QSize SearchFilterButton::sizeHint() const {
    QFont f = font();
    f.setPixelSize(14);
    return QSize(QFontMetrics(f).horizontalAdvance(text()) + 40, 6 + 28 + 6);
}

void SearchFilterButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = base::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool marked = _open || _highlighted;
    const QColor color = marked ? t.colorScheme.secondary : t.textMain;
    if (hasFocus()) {
        p.setPen(QPen(t.colorScheme.secondary, 1.5, Qt::DotLine));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 5, -4, -5), 6, 6);
    }
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(marked ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    const QFontMetrics metrics(f);
    const int arrow = 16;
    // Title and arrow are centred as one group. At width 120 a 60 pixel title gets min(62, 92) =
    // 62, starts at 20, and the arrow spans 84 to 100. A 200 pixel title is cut to 92, starts at
    // 5, and the arrow spans 99 to 115.
    const int textWidth = std::min(metrics.horizontalAdvance(text()) + 2, width() - arrow - 12);
    const int left = (width() - textWidth - arrow - 2) / 2;
    p.setPen(color);
    p.drawText(QRect(left, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(text(), Qt::ElideRight, textWidth));
    const QPixmap chevron = base::glyphPicture(base::Glyph::ChevronDown, arrow, color)
                                .transformed(QTransform().rotate(_open ? 180 : 0));
    p.drawPixmap(left + textWidth + 2, (height() - arrow) / 2, arrow, arrow, chevron);
}

// Space is left to the base class; Return and Enter go through click(), so they run the same
// handler as a mouse click.
void SearchFilterButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- the page ------------------------------------------------------------------

SearchPage::SearchPage(const QString& keyword, bool withBack, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<SearchPresenterImpl>(this)) {
    setObjectName(QStringLiteral("SearchPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Created before the app bar, which takes it as its scroll target, and moved into the result
    // area further down.
    _list = new SearchResultListView;
    _loadingSpinner = new ZTActivityIndicator(QColor(), 9);
    _loadingSpinner->setObjectName(QStringLiteral("SearchLoading"));
    _loadingSpinner->hide();
    _syncSpinner = new ZTActivityIndicator(QColor(), 9);
    _syncSpinner->setObjectName(QStringLiteral("SearchSyncing"));
    _syncSpinner->setVisible(syncStateProvider().state().isSyncing);
    ZTAppBarOptions bar;
    bar.title = s.search_title();
    bar.centerTitle = !Responsive::isMobile(searchHostWindow(parent));
    bar.withDivider = false;
    bar.automaticallyImplyLeading = withBack;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    bar.actions = {_loadingSpinner, _syncSpinner};
    column->addWidget(ZTAppBar::build(bar));
    column->addWidget(_buildTopPanelEntries());

    _resultArea = new QWidget;
    _resultArea->setObjectName(QStringLiteral("SearchResultArea"));
    // The result area has no layout because its children overlap; the filter places them whenever
    // it is resized or shown.
    _resultArea->installEventFilter(this);
    column->addWidget(_resultArea, 1);
    _list->setParent(_resultArea);
    connect(_list->verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { searchDropKeyboard(this); });

    // Callbacks handed to other objects hold this guarded pointer, which turns null when the page
    // is destroyed, so a late call does nothing.
    QPointer<SearchPage> self(this);
    _keyword = new SearchWidgetInList(
        SearchPresenterImpl::keywordHint(),
        [self](const QString&) {
            if (self) self->_loadFromLocal();
        },
        QMargins(12, 12, 12, 0), keyword, true);
    _keyword->setObjectName(QStringLiteral("SearchKeyword"));
    _keyword->setMaxTextLength(BillDao::kSearchKeywordMaxLength);
    // As index widgets the keyword box and the summary scroll with the rows. The view owns them
    // and deletes them with their rows, so the model has to keep both head rows from one result to
    // the next.
    _list->setIndexWidget(_list->resultModel()->index(SearchResultModel::kKeywordRow), _keyword);
    _summary = new BillListStatSummaryWidget(s.search_summary(), false, [self] {
        if (self) self->_presenter->flipSort();
    });
    _list->setIndexWidget(_list->resultModel()->index(SearchResultModel::kSummaryRow), _summary);

    EmptyListHintOptions empty;
    empty.title = s.no_bill_data();
    empty.imageAsset = QStringLiteral("assets/icons/ic_main_empty.svg");
    empty.imageHeight = 200;
    _empty = new EmptyListHintWidget(empty, _resultArea);
    _empty->setObjectName(QStringLiteral("SearchEmpty"));
    // The hint covers the whole area, the keyword box included, so clicks have to pass through it.
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    _empty->hide();

    _buildOutsideArea(_resultArea);

    DateFilterPanel datePanel;
    datePanel.dateFilter = _presenter->criteria().dateFilter;
    datePanel.callback = [self](const DateFilter& filter) {
        if (!self) return;
        // Cleared before the presenter is told, so a state change reported during that call
        // already draws the entry as closed.
        self->_dateOpen = false;
        self->_presenter->onDateFilter(filter);
        self->_animatePanels();
    };
    _datePanel = new DateFilterState(std::move(datePanel), _resultArea);
    _datePanel->setOnEscape([self] {
        if (self) self->_closePanels();
    });
    MoreFilterPanel morePanel;
    morePanel.callback = [self](const MoreFilterValues& values) {
        if (!self) return;
        self->_moreOpen = false;
        self->_presenter->onMoreFilters(values);
        self->_animatePanels();
    };
    _morePanel = new MoreFilterState(std::move(morePanel), _resultArea);
    _morePanel->setOnEscape([self] {
        if (self) self->_closePanels();
    });

    base::followTheme(this, [this] {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(pal);
    });
    home_watch::watch(this, syncStateProvider(), [this] { _syncSpinner->setVisible(syncStateProvider().state().isSyncing); });
    initState();
    _refreshBar();
    // The filter entries' titles are composed (the period in the locale's
    // form, the number of books) and the keyword hint depends on the tag
    // switch: both made again; the typed keyword and the filters stay.
    // The month headers of the result are made in the language of the
    // search: it runs again (the new rows take the place of the old ones
    // at once, so the list stays where it was scrolled to).
    followLanguage(this, [this] {
        _keyword->controller()->setPlaceholderText(SearchPresenterImpl::keywordHint());
        _refreshBar();
        // Until a search has answered there are no month headers to translate.
        if (_firstSearchDone) _loadFromLocal();
    });
    // The first search after the first frame.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->_loadFromLocal();
        // A page that is not on show at this moment leaves the focus where it is.
        if (self->isVisible()) self->_keyword->controller()->setFocus(Qt::OtherFocusReason);
    });
}

// The presenter is detached while the page is still whole. Its unique_ptr frees it after this
// body, and the child widgets go later still, in the QWidget destructor.
SearchPage::~SearchPage() {
    _presenter->detachView();
    dispose();
}

QWidget* SearchPage::_buildTopPanelEntries() {
    auto* barHost = new QWidget;
    barHost->setObjectName(QStringLiteral("SearchFilterBar"));
    auto* row = new QHBoxLayout(barHost);
    // The free pixel at the bottom is where eventFilter paints the divider.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    // The date and books titles start empty; the constructor's call to _refreshBar fills them in.
    _dateEntry = new SearchFilterButton(false, false, QString(), [this] { _toggleDatePanel(); });
    _dateEntry->setObjectName(QStringLiteral("SearchDateEntry"));
    _moreEntry = new SearchFilterButton(false, false, S::current().search_more_title(), [this] { _toggleMorePanel(); });
    _moreEntry->setObjectName(QStringLiteral("SearchMoreEntry"));
    _booksEntry = new SearchFilterButton(false, false, QString(), [this] { _chooseBook(); });
    _booksEntry->setObjectName(QStringLiteral("SearchBooksEntry"));
    // Equal stretch: a 360 pixel bar gives 120 to each entry, or 180 to each of two when the books
    // entry is hidden.
    for (SearchFilterButton* entry : {_dateEntry, _moreEntry, _booksEntry}) row->addWidget(entry, 1);
    barHost->installEventFilter(this);
    return barHost;
}

void SearchPage::_buildOutsideArea(QWidget* area) {
    _outside = new QWidget(area);
    _outside->setObjectName(QStringLiteral("SearchOutside"));
    _outside->setAutoFillBackground(true);
    QPalette pal = _outside->palette();
    // Alpha 51 of 255 is 20 percent black. The opacity effect multiplies it, so a fade from 0 to 1
    // dims from nothing to that 20 percent.
    pal.setColor(QPalette::Window, QColor(0, 0, 0, 51));
    _outside->setPalette(pal);
    _outsideFade = new QGraphicsOpacityEffect(_outside);
    _outsideFade->setOpacity(0);
    _outside->setGraphicsEffect(_outsideFade);
    _outside->installEventFilter(this);
    _outside->hide();
}

void SearchPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _layoutResultArea();
}

// Layout events are passed on after use, while a press on the dimming layer is consumed and only
// closes the panels. _dateEntry is read for other events of the watched widgets too, so the filter
// bar has to be built before a filter is installed.
bool SearchPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _resultArea && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        _layoutResultArea();
    } else if (watched == _outside && event->type() == QEvent::MouseButtonPress) {
        searchDropKeyboard(this);
        _closePanels();
        return true;
    } else if (watched == _dateEntry->parentWidget() && event->type() == QEvent::Paint) {
        // Painting on another widget works here because its own paint event is being delivered.
        // Returning false lets that event go on, and the entries are drawn over this background.
        auto* bar = static_cast<QWidget*>(watched);
        QPainter p(bar);
        const ThemeData& t = base::theme();
        p.fillRect(bar->rect(), t.colorScheme.surface);
        p.fillRect(QRect(0, bar->height() - 1, bar->width(), 1), t.dividerColor);
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchPage::_layoutResultArea() {
    if (!_resultArea) return;
    const QRect area = _resultArea->rect();
    // The list ends 12 pixels above the bottom, 588 high in an area of 600; the hint, the layer
    // and the panels get the full area.
    _list->setGeometry(area.adjusted(0, 0, 0, -12));
    _empty->setGeometry(area);
    _outside->setGeometry(area);
    _datePanel->placeIn(area);
    _morePanel->placeIn(area);
    // Comes last, when the list already has its new width.
    _list->headRowsChanged();
}

// With no panel open, Escape goes on to the base class, so a surrounding widget can still use it.
// The panels report their own Escape through setOnEscape.
void SearchPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && (_dateOpen || _moreOpen)) {
        _closePanels();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The presenter is created before the keyword box, hence the empty text while there is none.
QString SearchPage::keywordText() const { return _keyword ? _keyword->controller()->text() : QString(); }

void SearchPage::_loadFromLocal() { _presenter->loadFromLocal(); }

// The arguments are unused: the presenter's result is the one source for list and summary. Spinner
// and empty hint are not touched here; they follow in _refreshBar.
void SearchPage::onGetListFromLocal(const QString&, const QList<std::shared_ptr<Bill>>&) {
    _firstSearchDone = true;
    // Passed by address, so result() has to return a reference to an object the presenter keeps,
    // not a temporary.
    _summary->setList(&_presenter->result());
    _summary->setSortDescending(_presenter->criteria().sortDesc);
    _list->resultModel()->setResult(_presenter->result());
    _list->headRowsChanged();
}

void SearchPage::onSearchFailed(const QString&) {
    // A failure counts as an answer too; otherwise the empty hint with the failure text would stay
    // hidden after a failed first search.
    _firstSearchDone = true;
    _summary->setList(&_presenter->result());
    _list->resultModel()->setResult(_presenter->result());
    _list->headRowsChanged();
}

void SearchPage::onSearchStateChanged() { _refreshBar(); }

// Reads everything afresh and adds nothing up, so it can be called at any time and any number of
// times once the widgets exist.
void SearchPage::_refreshBar() {
    const SearchPresenterImpl& p = *_presenter;
    _loadingSpinner->setVisible(p.loading());
    _dateEntry->setState(_dateOpen, false, p.dateEntryTitle());
    _moreEntry->setState(_moreOpen, p.moreEntryHighlighted(), S::current().search_more_title());
    _booksEntry->setState(false, false, p.booksEntryTitle());
    _booksEntry->setVisible(SearchPresenterImpl::showBooksEntry());
    _summary->setSortDescending(p.criteria().sortDesc);
    // A failed search says so, rather than that no bill matched.
    _empty->titleLabel()->setText(p.failed() ? S::current().search_failed() : S::current().no_bill_data());
    // Before the first answer an empty result means nothing yet, so the hint stays hidden.
    _empty->setVisible(_firstSearchDone && p.result().items.isEmpty());
    if (_empty->isVisible()) _empty->raise();
    // Raising the hint puts it above everything, so the layer and then the panels are raised after
    // it. The order from the bottom is list, hint, layer, panels.
    _outside->raise();
    _datePanel->raise();
    _morePanel->raise();
}

void SearchPage::_toggleDatePanel() {
    _dateOpen = !_dateOpen;
    // Each toggle clears the other flag, so at most one panel is open. Going from one to the other
    // leaves the layer at its opacity, as one flag is still set.
    _moreOpen = false;
    _animatePanels();
}

void SearchPage::_toggleMorePanel() {
    _moreOpen = !_moreOpen;
    _dateOpen = false;
    _animatePanels();
}

void SearchPage::_closePanels() {
    if (!_dateOpen && !_moreOpen) return;
    // Read before the flags change and the panels start to close, as closing could move the focus.
    // It then goes to the filter bar instead of staying in a closed panel.
    const bool focusInPanel = (_datePanel->isAncestorOf(focusWidget())) || (_morePanel->isAncestorOf(focusWidget()));
    _dateOpen = false;
    _moreOpen = false;
    _animatePanels();
    if (focusInPanel) _dateEntry->setFocus(Qt::OtherFocusReason);
}

void SearchPage::_animatePanels() {
    // The panels get their current place before they are told to open or close.
    _layoutResultArea();
    _datePanel->setOpen(_dateOpen);
    _morePanel->setOpen(_moreOpen);
    const bool anyOpen = _dateOpen || _moreOpen;
    if (anyOpen) _outside->show();
    // Switched at once, not at the end of the fade: while the layer fades out, clicks already
    // reach the list.
    _outside->setAttribute(Qt::WA_TransparentForMouseEvents, !anyOpen);
    auto* fade = new QPropertyAnimation(_outsideFade, "opacity", _outside);
    fade->setDuration(kSearchFadeMs);
    // Starts from the present opacity, so a panel reopened halfway through fading out goes from
    // 0.5 to 1 without a jump.
    fade->setStartValue(_outsideFade->opacity());
    fade->setEndValue(anyOpen ? 1.0 : 0.0);
    connect(fade, &QAbstractAnimation::finished, _outside, [this, anyOpen] {
        // The flags are checked again because a panel may have been opened since this fade began;
        // hiding the layer then would remove it from under that panel.
        if (!anyOpen && !_dateOpen && !_moreOpen) _outside->hide();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    _refreshBar();
}

void SearchPage::_chooseBook() {
    _dateOpen = false;
    _moreOpen = false;
    _animatePanels();
    // Comes before the chosen ids are read below for the sheet's ticks.
    _presenter->startChooseBook();
    const S& s = S::current();
    QPointer<SearchPage> self(this);
    // The confirm action needs the route, but show() returns it only after the callbacks are
    // handed over. They share this holder, which is filled last; the inner pointer turns null if
    // the route is deleted first.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseBookSheet sheet;
    sheet.title = s.title_choose_book();
    sheet.singleChoice = false;
    QSet<qint64> ticked;
    for (const qint64 id : _presenter->chooseBooks().ids()) ticked.insert(id);
    sheet.preselectedIds = ticked;
    sheet.callback = [self](const Book& book) {
        if (self) self->_presenter->toggleChooseBook(book);
    };
    sheet.headerActions = [self, route](ChooseBookState* state) {
        QPointer<ChooseBookState> sheetState(state);
        ActionItem all;
        all.text = S::current().common_select_all();
        all.onTap = [self, sheetState] {
            // Either side may be gone by the time of the tap: the page or the sheet.
            if (!self || !sheetState) return;
            self->_presenter->setChooseBooks(sheetState->selectAll());
        };
        ActionItem confirm;
        confirm.text = S::current().common_confirm();
        confirm.highlight = true;
        confirm.onTap = [self, route] {
            if (!self) return;
            // A refused confirmation leaves the sheet open, so the choice can be changed.
            if (!self->_presenter->confirmChooseBook()) return;
            if (*route) (*route)->close();
            self->_refreshBar();
        };
        return QList<ActionItem>{all, confirm};
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

// The event's data is ignored: each of the four events runs the whole search again with the
// current keyword and filters, as a changed bill may enter, leave or move within the result.
std::optional<BaseState::EventMap> SearchPage::initEventBus() {
    EventMap map;
    for (const QLatin1String name :
         {EventNames::billEdit, EventNames::billDelete, EventNames::billAdd, EventNames::billOnSyncSuccess}) {
        map.emplace_back(name, handler([this](const QVariant&) { _loadFromLocal(); }));
    }
    return map;
}
