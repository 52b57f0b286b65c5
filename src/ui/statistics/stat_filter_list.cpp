/*
 * Builds the statistics filter, with sections for period, members and books, along with the mobile
 * page that hosts it and the button that opens that page. The three sections share one
 * StatFilterSelection: chips, avatars and book cards change it, and listeners on its providers
 * redraw the sections. With applyDirectly the list also listens to the page's own providers and so
 * follows changes made outside it. On the mobile page that is off, and the choice is handed over
 * by confirmAll() before the page closes. Listeners sit in objects that can outlive the widgets,
 * so callbacks hold guarded pointers and destructors remove them.
 */
#include "ui/statistics/stat_filter_list.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "account/account_manager.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/book/list/book_item_widget.h"
#include "ui/book/member/book_member_item_widget.h"
#include "ui/responsive/responsive_views.h"
#include "ui/widget/card_bg_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_layout.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

namespace {

// The style is set inside followTheme rather than once, so that the colour keeps up with a theme
// change.
QLabel* statFilterListHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    base::followTheme(label, [label] { base::styleLabel(label, 15, 700, base::theme().textMain); });
    return label;
}

// The look is built from the current theme on each call. Do not cache it: _rebuild() counts on
// getting fresh colours after a theme change.
ZTChipLook statFilterListMarkedLook() {
    const QColor accent = base::theme().colorScheme.secondary;
    return {base::withOpacity(accent, 0.2), base::withOpacity(accent, 0.2), accent, true, 8};
}

ZTChipLook statFilterListPlainLook() {
    const ThemeData& theme = base::theme();
    return {theme.canvasColor, theme.dividerColor, theme.textMain, false, 8};
}

ZTChipLook statFilterListConfirmLook() {
    const ThemeData& theme = base::theme();
    return {theme.colorScheme.secondary, QColor(), theme.colorScheme.onSecondary, false, 8};
}

// The card that fills a section, and the column inside it.
QVBoxLayout* statFilterListCard(QWidget* section, const QMargins& padding, int spacing, QWidget** card) {
    // The section's own layout has no margins, so the card fills it completely and the padding
    // applies inside the card. The card goes back through `card` because the caller needs it as
    // parent for the contents.
    auto* outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    *card = new CardBgWidget(8, section);
    outer->addWidget(*card);
    auto* inner = new QVBoxLayout(*card);
    inner->setContentsMargins(padding);
    inner->setSpacing(spacing);
    return inner;
}

QWidget* statFilterListDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget paints its palette's Window colour only with this set; without it the line
    // would be invisible.
    line->setAutoFillBackground(true);
    base::followTheme(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, base::theme().dividerColor);
        line->setPalette(palette);
    });
    return line;
}

}  // namespace

// --- the time panel ------------------------------------------------------

StatFilterTimePanel::StatFilterTimePanel(std::shared_ptr<StatFilterSelection> selection,
                                         const std::optional<DateFilter>& start, QWidget* parent)
    : QWidget(parent), _selection(std::move(selection)) {
    setObjectName(QStringLiteral("StatFilterTimePanel"));
    using Chip = StatFilterSelection::TimeChip;
    const S& s = S::current();
    QWidget* card = nullptr;
    QVBoxLayout* inner = statFilterListCard(this, QMargins(16, 16, 16, 16), 12, &card);
    inner->addWidget(statFilterListHeading(s.export_date_range(), card));

    auto* flow = new QWidget(card);
    auto* wrap = new ZTWrapLayout(flow, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    const QString this2Year = StatFilterSelection::chipFilter(Chip::this2Year).getTitle();
    // The order must match TimeChip, because the loop below casts the position straight to that
    // enum, both for the click and for the object name's number.
    const QString labels[StatFilterSelection::kTimeChipCount] = {
        s.all(), s.date_filter_this_month(), s.date_filter_last_month(), s.date_filter_this_year(),
        s.date_filter_last_year(), this2Year};
    for (int i = 0; i < StatFilterSelection::kTimeChipCount; ++i) {
        _chips[i] = new ZTChip(labels[i], flow);
        _chips[i]->setObjectName(QStringLiteral("StatFilterTimeChip%1").arg(i));
        wrap->addWidget(_chips[i]);
        // `i` is captured by value, since the loop variable is gone by the time a chip is clicked.
        connect(_chips[i], &ZTChip::clicked, this, [this, i] { _selection->chooseChip(Chip(i)); });
    }
    inner->addWidget(flow);
    inner->addWidget(statFilterListDivider(card));
    inner->addWidget(statFilterListHeading(s.date_title_custom(), card));

    auto* custom = new QHBoxLayout();
    custom->setSpacing(0);
    _startChip = new ZTChip(QString(), card);
    _endChip = new ZTChip(QString(), card);
    _confirmChip = new ZTChip(s.common_confirm(), card);
    _startChip->setObjectName(QStringLiteral("StatFilterStartChip"));
    _endChip->setObjectName(QStringLiteral("StatFilterEndChip"));
    _confirmChip->setObjectName(QStringLiteral("StatFilterCustomConfirm"));
    auto* tilde = new QLabel(QStringLiteral(" ~ "), card);
    custom->addWidget(_startChip);
    custom->addWidget(tilde);
    custom->addWidget(_endChip);
    custom->addStretch(1);
    custom->addWidget(_confirmChip);
    inner->addLayout(custom);
    connect(_startChip, &ZTChip::clicked, this, [this] { _pick(true); });
    connect(_endChip, &ZTChip::clicked, this, [this] { _pick(false); });
    connect(_confirmChip, &ZTChip::clicked, this, [this] { _selection->confirmCustom(); });

    // Set before the listener is added, so the starting period does not cause a redraw through it.
    // Without a start the selection keeps the period it already has.
    if (start) _selection->startTimePanel(*start);
    QPointer<StatFilterTimePanel> self(this);
    _panelListener = _selection->filterPanelStateProvider.addListener([self] {
        if (self) self->_rebuild();
    });
    // The tilde is not a member, so _rebuild() cannot reach it and it is styled here. It is a
    // child of the card and lives as long as the panel's other widgets.
    base::followTheme(this, [this, tilde] {
        base::styleLabel(tilde, 14, 0, base::theme().textMain);
        _rebuild();
    });
}

// The selection is shared and may live on after this panel, so the callback has to be taken out of
// it.
StatFilterTimePanel::~StatFilterTimePanel() { _selection->filterPanelStateProvider.removeListener(_panelListener); }

bool StatFilterTimePanel::chipMarked(StatFilterSelection::TimeChip which) const {
    return _selection->chipSelected(which);
}

// The panel has no listener on customFilter itself, so it redraws explicitly after a date was
// picked.
void StatFilterTimePanel::checkCustomFilter(const QDateTime& date, bool isStart) {
    _selection->checkCustomFilter(date, isStart);
    _rebuild();
}

// Opens the picker at the date already chosen for that end, or with no date if there is none. The
// answer comes later through a callback, when the panel may be gone, hence the guarded pointer.
void StatFilterTimePanel::_pick(bool isStart) {
    const std::optional<DateFilter>& custom = _selection->customFilter;
    std::optional<QDateTime> at = custom ? (isStart ? custom->start : custom->end) : std::nullopt;
    QPointer<StatFilterTimePanel> self(this);
    date_utils::showCupertinoDatePicker(at, [self, isStart](const QDateTime& picked) {
        if (self) self->checkCustomFilter(picked, isStart);
    });
}

// Derives each chip's look and text from the selection and keeps no state of its own, so it can
// run repeatedly and in any order with the setters. It needs the chips to exist, which is why the
// constructor hooks it up last.
void StatFilterTimePanel::_rebuild() {
    const ZTChipLook marked = statFilterListMarkedLook();
    const ZTChipLook plain = statFilterListPlainLook();
    for (int i = 0; i < StatFilterSelection::kTimeChipCount; ++i)
        _chips[i]->setLook(chipMarked(StatFilterSelection::TimeChip(i)) ? marked : plain);
    const S& s = S::current();
    const std::optional<DateFilter>& custom = _selection->customFilter;
    // The two ends are independent: with only a start date chosen, the start chip is marked and
    // shows the date while the end chip keeps its placeholder.
    const std::optional<QDateTime> start = custom ? custom->start : std::nullopt;
    const std::optional<QDateTime> end = custom ? custom->end : std::nullopt;
    _startChip->setText(start ? DateTimeExtension::formattedDate(*start) : s.common_start_date());
    _endChip->setText(end ? DateTimeExtension::formattedDate(*end) : s.common_end_date());
    // A copy of the plain look with smaller text, used only for a date that is still open.
    ZTChipLook unset = plain;
    unset.pixelSize = 13;
    _startChip->setLook(start ? marked : unset);
    _endChip->setLook(end ? marked : unset);
    _confirmChip->setLook(statFilterListConfirmLook());
    _confirmChip->setVisible(_selection->showsCustomConfirm());
}

// --- the members ---------------------------------------------------------

BookMemberFilterList::BookMemberFilterList(std::shared_ptr<StatFilterSelection> selection, QWidget* parent)
    : QWidget(parent), _selection(std::move(selection)) {
    setObjectName(QStringLiteral("BookMemberFilterList"));
    const S& s = S::current();
    QWidget* card = nullptr;
    QVBoxLayout* inner = statFilterListCard(this, QMargins(16, 16, 16, 16), 4, &card);
    inner->addWidget(statFilterListHeading(s.book_member_title(), card));
    auto* hint = new QLabel(s.member_filter_hint(), card);
    hint->setWordWrap(true);
    base::followTheme(hint, [hint] { base::styleLabel(hint, 12, 400, base::theme().textSubtitle); });
    inner->addWidget(hint);
    inner->addSpacing(8);
    _grid = new QWidget(card);
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setSpacing(12);
    inner->addWidget(_grid);

    // Without a login the section stays hidden, loads no members and adds no listeners.
    if (!AccountManager::instance().isLogin()) {
        setVisible(false);
        return;
    }
    QPointer<BookMemberFilterList> self(this);
    // A change of books can change who the members are, so this listener reloads them; the member
    // listeners below only redraw the grid.
    _bookListener = _selection->selectBookProvider.addListener([self] {
        if (self) self->_onSelectBookChanged();
    });
    _memberListener = _selection->selectMemberFilter.addListener([self] {
        if (self) self->_rebuildGrid();
    });
    // With direct application the page's own member filter can change as well, so the grid is
    // redrawn for that too.
    if (_selection->applyDirectly()) {
        _pageMemberListener = _selection->page().statMemberFilterProvider.addListener([self] {
            if (self) self->_rebuildGrid();
        });
    }
    // The listeners report later changes only, so the first load is started by hand.
    _onSelectBookChanged();
}

BookMemberFilterList::~BookMemberFilterList() {
    _selection->selectBookProvider.removeListener(_bookListener);
    _selection->selectMemberFilter.removeListener(_memberListener);
    _selection->page().statMemberFilterProvider.removeListener(_pageMemberListener);
}

// The members are loaded from the books now chosen and kept in _members, so that redrawing after a
// mere change of choice needs no new load.
void BookMemberFilterList::_onSelectBookChanged() {
    _members = StatFilterSelection::loadMemberList(_selection->selectBookProvider);
    _rebuildGrid();
}

// Does not touch the grid: the redraw is left to the listeners on the member filters.
void BookMemberFilterList::_onChooseUser(const BookMember& member) { _selection->toggleMember(member); }

void BookMemberFilterList::_rebuildGrid() {
    // Taking an item out of the layout passes its ownership to the caller but leaves the widget
    // alone, so both are disposed of separately. The widget goes through deleteLater() because it
    // may still be handling an event.
    while (QLayoutItem* item = _gridLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    constexpr int kColumns = 5;
    QPointer<BookMemberFilterList> self(this);
    for (int i = 0; i < _members.size(); ++i) {
        // A copy, because the callback can run after _members has been replaced by a new load.
        const BookMember member = _members.at(i);
        // The guard is checked twice, once when the avatar calls and again when the timer fires,
        // as the list may disappear in between.
        auto* avatar = new BookMemberForChoose(member, _selection->selectMemberFilter.contains2(member), [self, member] {
            // Rebuilding the grid replaces the avatar that called.
            if (self) QTimer::singleShot(0, self, [self, member] {
                if (self) self->_onChooseUser(member);
            });
        }, _grid);
        // Fills row by row: the member at index 7 lands in row 1, column 2.
        _gridLayout->addWidget(avatar, i / kColumns, i % kColumns, Qt::AlignTop | Qt::AlignHCenter);
    }
    // All five columns get the same stretch even when some are empty, so two members take two
    // fifths of the width instead of spreading over all of it.
    for (int c = 0; c < kColumns; ++c) _gridLayout->setColumnStretch(c, 1);
    // Only the grid is hidden when there are no members; the heading and the hint stay.
    _grid->setVisible(!_members.isEmpty());
}

// --- the books -----------------------------------------------------------

StatFilterBookList::StatFilterBookList(std::shared_ptr<StatFilterSelection> selection, QWidget* parent)
    : QWidget(parent), _selection(std::move(selection)), _presenter(std::make_unique<BookListPresenterImpl>(this)) {
    setObjectName(QStringLiteral("StatFilterBookList"));
    const S& s = S::current();
    QWidget* card = nullptr;
    QVBoxLayout* inner = statFilterListCard(this, QMargins(10, 6, 10, 10), 4, &card);

    auto* header = new QPushButton(card);
    header->setObjectName(QStringLiteral("StatFilterBookHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setMinimumHeight(44);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    _header = header;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(6, 0, 6, 0);
    QLabel* title = statFilterListHeading(s.title_choose_book(), header);
    // Lets clicks on the title, and likewise on the arrow, fall through to the header button that
    // folds the list. The confirm chip takes its own clicks.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title);
    row->addStretch(1);
    _confirm = new ZTChip(s.common_confirm(), header);
    _confirm->setObjectName(QStringLiteral("StatFilterBookConfirm"));
    row->addWidget(_confirm);
    _arrow = new QLabel(header);
    _arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_arrow);
    inner->addWidget(header);
    connect(header, &QPushButton::clicked, this, &StatFilterBookList::_toggleBookList);
    connect(_confirm, &ZTChip::clicked, this, [this] { _selection->confirmBooks(); });

    BookItemOptions options;
    options.freeChoice = true;
    // The grid stores these callbacks, so they hold the selection weakly and do not prolong its
    // life. Once it is gone no book counts as selected and a tap does nothing.
    const std::weak_ptr<StatFilterSelection> weak = _selection;
    options.selected = [weak](const Book& book) {
        const auto selection = weak.lock();
        return selection && selection->selectBookProvider.contains(book.bookId);
    };
    options.onTap = [weak](const Book& book) {
        if (const auto selection = weak.lock()) selection->toggleBook(book);
    };
    _grid = new BookGridView(std::move(options), card);
    _grid->setFrameShape(QFrame::NoFrame);
    // The grid never scrolls by itself, since _placeGrid() makes it tall enough for its cards and
    // the surrounding scroll area moves it.
    _grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid->viewport()->setAutoFillBackground(false);
    _grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    inner->addWidget(_grid);

    QPointer<StatFilterBookList> self(this);
    _bookListener = _selection->selectBookProvider.addListener([self] {
        if (!self) return;
        // Which books are marked is asked through the `selected` callback while painting, so a
        // repaint is enough; _rebuild() then updates the confirm chip.
        self->_grid->viewport()->update();
        self->_rebuild();
    });
    base::followTheme(this, [this] { _rebuild(); });
    // Stays hidden until onGetList() delivers at least one book.
    setVisible(false);
    // Loading waits for the event loop, so that it starts after construction is complete. With
    // `this` as context the call is dropped if the list is destroyed first.
    QTimer::singleShot(0, this, [this] { _load(); });
}

StatFilterBookList::~StatFilterBookList() {
    // The presenter was given this list as its view and is destroyed only after this body, so the
    // link is cut first.
    _presenter->setView(nullptr);
    _selection->selectBookProvider.removeListener(_bookListener);
}

// The books are not taken from the await but arrive through onGetList(). The timer ignores the
// returned task, which is fine because a QCoro task starts at once and runs on without its handle.
QCoro::Task<> StatFilterBookList::_load() {
    // The presenter lives as long as the list and is never resumed into
    // after it.
    co_await _presenter->refresh(book_list::kAll, false);
}

void StatFilterBookList::onGetList(const std::optional<QList<Book>>& list, bool finished) {
    (void)finished;
    // A missing or empty list changes nothing: a hidden section stays hidden, and one already
    // shown keeps its earlier books.
    if (!list || list->isEmpty()) return;
    _books = *list;
    _grid->bookModel()->setBooks(_books);
    setVisible(true);
    _rebuild();
}

void StatFilterBookList::_toggleBookList() {
    _expanded = !_expanded;
    _rebuild();
}

void StatFilterBookList::_rebuild() {
    const ThemeData& theme = base::theme();
    _confirm->setLook(statFilterListConfirmLook());
    // The chip sits in the header, which remains visible when folded, so the fold state has to be
    // tested here as well.
    _confirm->setVisible(_expanded && _selection->showsBookConfirm());
    _arrow->setText(_expanded ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"));
    base::styleLabel(_arrow, 16, 400, theme.textSubtitle);
    _grid->setVisible(_expanded && !_books.isEmpty());
    // One book gets one column, two or more get two. The lower bound of 1 matters for an empty
    // list, because _placeGrid() divides by the column count.
    const int columns = std::max<int>(1, std::min<int>(int(_books.size()), 2));
    // The ratio is width to height, so the floor of 3.0 keeps a card from becoming taller than a
    // third of its width.
    _grid->setShape(columns, std::max(3.0, Book::getBookRatio(Responsive::isLandscape(this), columns)));
    _placeGrid();
}

void StatFilterBookList::_placeGrid() {
    // The grid shows every card: its height follows its width.
    const int width = std::max(1, _grid->width());
    const int columns = _grid->columns();
    const int cell = std::max(1, width / columns);
    // The ratio applies to the card without its padding, so the padding is taken off the cell
    // before dividing and added back for each row below. The lower bound keeps the height positive
    // while the widget is still very narrow.
    const int cardHeight = std::max(1, int((cell - 2 * BookItemWidget::kCellPadding) / _grid->ratio()));
    // Rounds up so that a partly filled row counts: five books in two columns give (5 + 1) / 2 = 3
    // rows.
    const int rows = int((_books.size() + columns - 1) / columns);
    _grid->setFixedHeight(std::max(0, rows) * (cardHeight + 2 * BookItemWidget::kCellPadding) + 2);
}

// A new width changes the card height and with it the grid's height. The column count and ratio
// are left as _rebuild() last set them.
void StatFilterBookList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeGrid();
}

// --- the list --------------------------------------------------------------

BillStatFilterList::BillStatFilterList(std::shared_ptr<StatPageProviders> page, bool applyDirectly, QWidget* parent)
    : QWidget(parent), _page(page), _selection(std::make_shared<StatFilterSelection>(page, applyDirectly)) {
    setObjectName(QStringLiteral("BillStatFilterList"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("BillStatFilterScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the body follow the viewport's width; there is no horizontal scroll bar to reach
    // anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("BillStatFilterBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    // The period shown first is the page's current one, so the panel opens on what the statistics
    // use now.
    _time = new StatFilterTimePanel(_selection, page->statDateFilterProvider.value(), body);
    _members = new BookMemberFilterList(_selection, body);
    _books = new StatFilterBookList(_selection, body);
    column->addWidget(_time);
    column->addWidget(_members);
    column->addWidget(_books);
    column->addWidget(new ResponsiveListFooter(false, body));
    // Takes up the spare height, so that short content stays at the top instead of spreading its
    // sections apart.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    base::followTheme(this, [scroll] { scroll->viewport()->setAutoFillBackground(false); });
    if (applyDirectly) {
        // Beside the page, the chips follow the period however it changed
        // (the Monthly/Annual switch, the step bar), not only by a chip.
        QPointer<BillStatFilterList> self(this);
        _dateListener = _page->statDateFilterProvider.addListener([self] {
            if (!self) return;
            const DateFilter& now = self->_page->statDateFilterProvider.value();
            // Reseeds the panel only if the page's period differs from the one it holds. A period
            // that came from the panel's own chips is therefore not fed back into it.
            if (now.getValue() != self->_selection->filterPanelStateProvider.value().getValue())
                self->_selection->startTimePanel(now);
        });
    }
}

BillStatFilterList::~BillStatFilterList() {
    // The listener is added only with applyDirectly, so there may be nothing to remove.
    if (_dateListener) _page->statDateFilterProvider.removeListener(_dateListener);
}

// --- the filter page ---------------------------------------------------------

StatFilterPageForMobile::StatFilterPageForMobile(std::shared_ptr<StatPageProviders> page, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StatFilterPageForMobile"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<StatFilterPageForMobile> self(this);
    QToolButton* confirm = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->confirm();
    }, {.title = s.common_confirm()});
    confirm->setObjectName(QStringLiteral("StatFilterPageConfirm"));
    column->addWidget(ZTAppBar::build({.title = s.stat_title_custom(), .actions = {confirm}}, this));
    auto* holder = new QWidget(this);
    auto* padded = new QVBoxLayout(holder);
    padded->setContentsMargins(12, 0, 12, 0);
    // With applyDirectly off, choices gather in the list's selection, and this page passes them on
    // in confirm().
    _list = new BillStatFilterList(std::move(page), false, holder);
    padded->addWidget(_list);
    column->addWidget(holder, 1);
    // The page paints its own background, in the Window colour set below, so whatever lies under
    // it does not show through.
    setAutoFillBackground(true);
    base::followTheme(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(palette);
    });
}

// The order matters: the selection belongs to the list inside this page, so it has to be applied
// before the route is popped.
void StatFilterPageForMobile::confirm() {
    _list->selection().confirmAll();
    popRoute(this);
}

void StatFilterPageForMobile::keyPressEvent(QKeyEvent* event) {
    // Plain Enter is passed on to the base class, and only the combination with Ctrl confirms. On
    // macOS Qt reports the Command key as this modifier.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() & Qt::ControlModifier) {
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- the filter button -------------------------------------------------------

StatFilterActionButtonForMobile::StatFilterActionButtonForMobile(std::shared_ptr<StatPageProviders> page,
                                                                 QWidget* parent)
    : QToolButton(parent), _page(std::move(page)) {
    setObjectName(QStringLiteral("StatFilterActionButtonForMobile"));
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(S::current().stat_title_custom());
    setIconSize(QSize(24, 24));
    setFixedSize(44, 44);
    // Each click opens a new page, which starts from the shared page providers rather than from
    // choices left unconfirmed earlier.
    connect(this, &QToolButton::clicked, this, [this] { gotoPage(this, new StatFilterPageForMobile(_page)); });
    QPointer<StatFilterActionButtonForMobile> self(this);
    // The tint is worked out again whenever the statistics are refreshed, not when a single filter
    // changes.
    _refreshListener = _page->statRefreshProvider.addListener([self] {
        if (self) self->updateTint();
    });
    base::followTheme(this, [this] { updateTint(); });
}

StatFilterActionButtonForMobile::~StatFilterActionButtonForMobile() {
    _page->statRefreshProvider.removeListener(_refreshListener);
}

// The colour is drawn into the picture itself, so a change of filter or theme needs a new icon.
// The accent colour shows that a filter is active, and _tinted records the same state.
void StatFilterActionButtonForMobile::updateTint() {
    _tinted = _page->hasActiveFilter();
    const ThemeData& theme = base::theme();
    const QColor ink = _tinted ? theme.colorScheme.secondary : theme.textMain;
    setIcon(QIcon(base::assetPicture(QStringLiteral("assets/icons/ic_appbar_filter.png"), QSize(24, 24), ink)));
}
