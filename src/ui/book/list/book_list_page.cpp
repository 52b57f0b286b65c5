/*
 * Shows the books of one list type as a page: a grid of cards, a placeholder until the first list
 * arrives, or a hint when a list other than the shown one is empty. A refresh asks the presenter
 * for books, which come back through onGetList. From there rebuild works out the columns, fills
 * the grid and picks the visible part; a column choice, a copied book and some resizes go through
 * it too. The app bar is replaced whole when the account, the desktop state or the language
 * changes. Callbacks that can outlive the page hold a QPointer and do nothing once it is gone.
 */
#include "ui/book/list/book_list_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "billentry/choose_category_presenter_impl.h"
#include "book/book_list_page_presenter_impl.h"
#include "book/book_manager.h"
#include "core/eventbus/event_names.h"
#include "core/platform/delays.h"
#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/book/detail/book_detail_page.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/book/list/book_item_widget.h"
#include "ui/book/sort/book_sort_page.h"
#include "ui/book/join/join_book_page.h"
#include "ui/book/submit/book_submit_page.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kBookListPageMargin = 12;

std::shared_ptr<ICategoryRefresher>& bookListPageRefresherSlot() {
    // One slot for the whole process, made on first use; a refresher put here serves every page
    // until it is replaced, and a null one brings back the default.
    static std::shared_ptr<ICategoryRefresher> slot;
    return slot;
}

std::shared_ptr<ICategoryRefresher> bookListPageRefresher() {
    if (bookListPageRefresherSlot()) return bookListPageRefresherSlot();
    return ChooseCategoryPresenterImpl::serverRefresher();
}

// A gear: the options action of the app bar.
QPixmap bookListPageGear(int size, const QColor& color) {
    // Twice the pixels with a ratio of 2 keep the gear crisp: a size of 22 is drawn on 44 by 44
    // pixels.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre, so the teeth can turn about it in eight steps of 45 degrees.
    p.translate(size / 2.0, size / 2.0);
    const double s = size / 24.0;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.rotate(i * 45);
        p.drawRoundedRect(QRectF(-1.8 * s, -10 * s, 3.6 * s, 5 * s), 1 * s, 1 * s);
        p.restore();
    }
    p.drawEllipse(QPointF(0, 0), 7 * s, 7 * s);
    // Clear erases to full transparency and so cuts the hole out of the disc; drawn any earlier,
    // the disc would fill it again.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(0, 0), 3 * s, 3 * s);
    return pixmap;
}

// The options dialog's column row: the label and a two-segment control.
class BookListColumnsOption : public ZTSimpleDialogOption {
public:
    BookListColumnsOption(int columns, std::function<void(int)> onChoose)
        : ZTSimpleDialogOption(QString(), {}, true) {
        setObjectName(QStringLiteral("BookListColumnsOption"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(12);
        row->addStretch(1);
        auto* label = new QLabel(S::current().title_book_cols(), this);
        base::styleLabel(label, base::theme().bodyMedium);
        row->addWidget(label);
        auto* segments = new QWidget(this);
        auto* segmentRow = new QHBoxLayout(segments);
        segmentRow->setContentsMargins(0, 0, 0, 0);
        segmentRow->setSpacing(0);
        const ThemeData& theme = base::theme();
        const QString secondary = theme.colorScheme.secondary.name();
        for (int value : {1, 2}) {
            auto* button = new QPushButton(value == 1 ? S::current().title_book_col_1() : S::current().title_book_col_2(),
                                           segments);
            button->setObjectName(QStringLiteral("BookListColumns%1").arg(value));
            button->setCheckable(true);
            button->setChecked(value == columns);
            button->setCursor(Qt::PointingHandCursor);
            // The first segment is rounded on the left and the second on the right, so that with
            // no gap between them they read as one control.
            button->setStyleSheet(
                QStringLiteral("QPushButton { border: 1px solid %1; padding: 4px 14px; color: %1; background: transparent;"
                               " border-top-%2-radius: 6px; border-bottom-%2-radius: 6px; }"
                               "QPushButton:checked { background: %1; color: white; }")
                    .arg(secondary, value == 1 ? QStringLiteral("left") : QStringLiteral("right")));
            connect(button, &QPushButton::clicked, this, [onChoose, value] { onChoose(value); });
            segmentRow->addWidget(button);
        }
        row->addWidget(segments);
        row->addStretch(1);
    }
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(240, 48)); }
};

}  // namespace

BookListPage::BookListPage(int listType, QWidget* parent)
    : QWidget(parent), _listType(listType), _presenter(std::make_unique<BookListPresenterImpl>(this)) {
    setObjectName(QStringLiteral("BookListPage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    auto* stackHost = new QWidget(this);
    _stack = new QStackedLayout(stackHost);
    LazyLoadEmptyPage::Options lazy;
    _placeholder = new LazyLoadEmptyPage(lazy, stackHost);
    _stack->addWidget(_placeholder);

    _body = new QWidget(stackHost);
    auto* bodyGrid = new QGridLayout(_body);
    bodyGrid->setContentsMargins(kBookListPageMargin - BookItemWidget::kCellPadding,
                                 kBookListPageMargin - BookItemWidget::kCellPadding,
                                 kBookListPageMargin - BookItemWidget::kCellPadding, 0);
    BookItemOptions card;
    card.selected = [](const Book& book) { return book.bookId == BookManager::instance().getCurrentBookId(); };
    QPointer<BookListPage> self(this);
    card.onTap = [self](const Book& book) {
        if (self) self->switchToBook(book);
    };
    card.onMore = [self](const Book& book) {
        if (self) self->openDetail(book);
    };
    _grid = new BookGridView(std::move(card), _body);
    // Refreshing from the grid passes force as true, unlike the first refresh below and the one
    // started by an event.
    _refresher = new ZTRefreshIndicator(_grid, [self]() -> QCoro::Task<> {
        if (self) co_await self->_refresh(true);
    });
    bodyGrid->addWidget(_refresher, 0, 0);

    auto* empty = new QWidget(_body);
    empty->setObjectName(QStringLiteral("BookListEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* none = new QLabel(S::current().book_hidden_empty(), empty);
    none->setAlignment(Qt::AlignCenter);
    auto* what = new QPushButton(S::current().book_hidden_what(), empty);
    what->setObjectName(QStringLiteral("BookListGuideLink"));
    what->setFlat(true);
    what->setCursor(Qt::PointingHandCursor);
    connect(what, &QPushButton::clicked, this, [this] { _gotoUserGuide(); });
    base::followTheme(empty, [none, what] {
        base::styleLabel(none, base::theme().bodyMedium.size, 0, base::theme().hintColor);
        what->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }"
                                           "QPushButton:focus { text-decoration: underline; }")
                                .arg(base::theme().colorScheme.secondary.name()));
    });
    emptyColumn->addWidget(none);
    emptyColumn->addSpacing(12);
    emptyColumn->addWidget(what, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    // Shares the grid's cell, so the hint lies over the empty grid and showing it moves nothing.
    bodyGrid->addWidget(empty, 0, 0);
    empty->hide();
    _emptyHint = empty;
    _stack->addWidget(_body);
    _column->addWidget(stackHost, 1);

    // The grid must exist by now: the bar takes it as its scroll target, and rebuild writes to it.
    buildAppBar();
    rebuild();
    initState();
    // The first refresh waits 250 ms, with the placeholder on show until a list arrives. It goes
    // through the guarded pointer in case the page is closed sooner.
    Delays::current().after(250, this, [self] {
        if (self) self->_refresh(false);
    });
    base::followTheme(this, [this] { update(); });
    // The bar's texts are fixed when it is built, so a new language needs a new bar.
    base::followLanguage(this, [this] { buildAppBar(); });
}

BookListPage::~BookListPage() { dispose(); }

void BookListPage::setCategoryRefresherForTests(std::shared_ptr<ICategoryRefresher> refresher) {
    bookListPageRefresherSlot() = std::move(refresher);
}

void BookListPage::start(QWidget* context) { open(context, book_list::kShown); }

void BookListPage::open(QWidget* context, int listType) {
    openDialogOrPage(context, QSize(460, 520), [listType](bool) { return new BookListPage(listType); });
}

// Visibility depends on the parents too, so an empty list reads as "grid" here while the page
// itself is not on screen.
QString BookListPage::bodyState() const {
    if (!_loaded) return QStringLiteral("placeholder");
    return _emptyHint->isVisible() ? QStringLiteral("empty") : QStringLiteral("grid");
}

std::optional<BaseState::EventMap> BookListPage::initEventBus() {
    QPointer<BookListPage> self(this);
    // A local refresh is taken only when it reaches this list type, and is not forced. A change of
    // account rebuilds just the bar, whose actions depend on being signed in.
    return EventMap{{QString(EventNames::bookRefreshLocal), handler([self](const QVariant& argument) {
                         if (self && BookListPagePresenterImpl::refreshReaches(argument, self->_listType))
                             self->_refresh(false);
                     })},
                    {QString(EventNames::accountChange), handler([self](const QVariant&) {
                         if (self) self->buildAppBar();
                     })}};
}

QCoro::Task<> BookListPage::_refresh(bool force) {
    // The button is missing while signed out and on lists other than the shown one. Its spinning
    // is ended by onGetList, not here.
    if (_refreshButton) _refreshButton->startRefresh();
    // The presenter lives as long as the page and is never resumed into
    // after it.
    co_await _presenter->refresh(_listType, force);
}

void BookListPage::onGetList(const std::optional<QList<Book>>& list, bool finished) {
    // Without a list the books already on show stay, and only the button stops. With one, an
    // unfinished answer is shown at once while the button keeps turning until the finished one.
    // Nothing here sets _loaded back, so the placeholder does not return after the first list.
    if (list) {
        _loaded = true;
        _books = *list;
        rebuild();
        if (!finished) return;
    }
    if (_refreshButton) _refreshButton->stopRefresh();
}

void BookListPage::rebuild() {
    const QSizeF window = Responsive::windowSize(this);
    _columns = BookListPagePresenterImpl::columns(int(_books.size()), window);
    const bool barDesktop = Responsive::isDesktop(window);
    // The bar is rebuilt only when the sign-in or desktop state differs from the values
    // buildAppBar stored for it.
    if (_barLoggedIn != AccountManager::instance().isLogin() || _barDesktop != barDesktop) buildAppBar();
    _grid->setShape(_columns, Book::getBookRatio(Responsive::isLandscape(window), _columns));
    // Read before setBooks, whose model reset clears the current index.
    const qint64 currentRow = _grid->currentIndex().row();
    _grid->bookModel()->setBooks(_books);
    if (!_books.isEmpty()) {
        // The row is kept where it still exists: row 4 of a list cut to three books becomes row 2.
        // A row of -1, as on the first fill, starts at 0 and then moves to the current book if the
        // list has it.
        int focus = int(std::clamp<qint64>(currentRow, 0, _books.size() - 1));
        if (currentRow < 0)
            for (int row = 0; row < _books.size(); ++row)
                if (_books[row].bookId == BookManager::instance().getCurrentBookId()) focus = row;
        _grid->setCurrentIndex(_grid->bookModel()->index(focus, 0));
    }
    _stack->setCurrentWidget(_loaded ? _body : static_cast<QWidget*>(_placeholder));
    const bool empty = _listType != book_list::kShown && _books.isEmpty();
    _emptyHint->setVisible(empty);
    // The grid takes the focus for its arrow keys, but not while the page is out of sight or the
    // hint with its link is up.
    if (_loaded && isVisible() && !empty && !_grid->hasFocus()) _grid->setFocus();
}

void BookListPage::buildAppBar() {
    const QSizeF window = Responsive::windowSize(this);
    _barLoggedIn = AccountManager::instance().isLogin();
    _barDesktop = Responsive::isDesktop(window);
    const bool mobile = Responsive::isMobile(window);
    const QString title =
        _listType == book_list::kShown ? S::current().title_book_manage() : S::current().title_book_hidden();
    QList<QWidget*> actions;
    // Cleared first, since the old button goes with the old bar and the new bar may have none;
    // _refresh and onGetList test for this.
    _refreshButton = nullptr;
    if (_listType == book_list::kShown && _barLoggedIn) {
        QPointer<BookListPage> self(this);
        _refreshButton = new ZTRefreshAppBarButton([self] {
            if (self) self->_refresh(true);
        });
        _refreshButton->setObjectName(QStringLiteral("BookListRefresh"));
        actions.append(_refreshButton);
        ZTAppBar::SimpleBarActionOptions add;
        add.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png");
        add.tooltips = S::current().title_book_add();
        QToolButton* addButton = ZTAppBar::buildSimpleBarAction([self] {
            if (self) self->_showAddOptionSheet();
        }, add);
        addButton->setObjectName(QStringLiteral("BookListAdd"));
        actions.append(addButton);
        ZTAppBar::SimpleBarActionOptions options;
        options.tooltips = S::current().common_option();
        options.title = QStringLiteral(" ");
        QToolButton* optionsButton = ZTAppBar::buildSimpleBarAction([self] {
            if (self) self->showSettingSheet();
        }, options);
        optionsButton->setObjectName(QStringLiteral("BookListOptions"));
        // The gear is drawn in code, not loaded, so the text is emptied and the button shows its
        // icon alone. The followTheme call below gives it the bar's foreground colour.
        optionsButton->setText(QString());
        optionsButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        optionsButton->setIconSize(QSize(22, 22));
        base::followTheme(optionsButton, [optionsButton] {
            optionsButton->setIcon(QIcon(bookListPageGear(22, base::theme().appBarForeground)));
        });
        actions.append(optionsButton);
    }
    ZTAppBarOptions bar;
    bar.title = title;
    bar.centerTitle = !mobile;
    bar.actions = actions;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _grid;
    // A page in an overlay or on a desktop window gets a cross as its way out.
    if (OverlayRoute::of(this) || _barDesktop) bar.closeIcon = base::Glyph::Close;
    sort_page::placeAppBar(_column, _appBar, ZTAppBar::build(std::move(bar), this));
}

void BookListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSizeF window = Responsive::windowSize(this);
    const int columns = BookListPagePresenterImpl::columns(int(_books.size()), window);
    // A full rebuild resets the model, so it runs only when the column count or the desktop state
    // differs. Otherwise the cells are just fitted to the new window, whose orientation may have
    // changed the card ratio.
    if (columns != _columns || Responsive::isDesktop(window) != _barDesktop) rebuild();
    else _grid->setShape(_columns, Book::getBookRatio(Responsive::isLandscape(window), _columns));
}

void BookListPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }

void BookListPage::closePage() {
    popRoute(this);
}

void BookListPage::switchToBook(const Book& book) {
    if (!BookListPagePresenterImpl::switchToBook(book, bookListPageRefresher())) return;
    closePage();
}

void BookListPage::openDetail(const Book& book) {
    BookDetailPage::show(this, book);
}

void BookListPage::showSettingSheet() {
    QPointer<BookListPage> self(this);
    // Wraps an action so that the option's dialog is closed before the action opens anything else.
    const auto closing = [](QWidget* option, std::function<void()> action) {
        return [option, action] {
            OverlayRoute::closeRouteOf(option);
            action();
        };
    };
    QList<ZTSimpleDialogOption*> options;
    auto* sort = new ZTSimpleDialogOption(S::current().common_sort(), {}, true);
    sort->setOnTap(closing(sort, [self] {
        if (self) BookSortPage::open(self);
    }));
    options.append(sort);
    auto* hidden = new ZTSimpleDialogOption(S::current().title_book_hidden(), {}, true);
    hidden->setOnTap(closing(hidden, [self] {
        if (self) BookListPage::open(self, book_list::kHidden);
    }));
    options.append(hidden);
    auto* guide = new ZTSimpleDialogOption(S::current().title_book_guide(), {}, true);
    guide->setOnTap(closing(guide, [self] {
        if (self) self->_gotoUserGuide();
    }));
    options.append(guide);
    if (Responsive::isMobile(this)) {
        options.append(new BookListColumnsOption(_columns, [self](int value) {
            if (self) self->setColumns(value);
        }));
    }
    showSimpleDialog(this, new ZTSimpleDialogTitle(S::current().common_option()), options);
}

void BookListPage::setColumns(int columns) {
    // The options dialog closes first.
    for (ZTSimpleDialog* dialog : window()->findChildren<ZTSimpleDialog*>()) OverlayRoute::closeRouteOf(dialog);
    // Saved first, because rebuild takes the count from the presenter and not from this argument.
    BookListPagePresenterImpl::saveColumns(columns);
    rebuild();
}

void BookListPage::_showAddOptionSheet() {
    // Titles, hints, pictures and colours match by position, and the index given to act is that
    // same position; a new entry needs a place in all four lists and a branch in act.
    const QStringList titles{S::current().title_book_add(), S::current().title_book_copy(), S::current().title_book_join()};
    const QStringList hints{S::current().title_book_add_hint(), S::current().title_book_copy_hint(),
                            S::current().title_book_join_hint()};
    const QStringList pictures{ServerHostConfig::getResUrl(QStringLiteral("ic_book_new.svg")),
                               ServerHostConfig::getResUrl(QStringLiteral("ic_book_copy2.svg")),
                               ServerHostConfig::getResUrl(QStringLiteral("ic_book_member2.svg"))};
    const QList<QColor> colors{QColor(0x25, 0xB8, 0x7A), QColor(0x65, 0x92, 0xFD), QColor(0xF4, 0x67, 0x3C)};
    QPointer<BookListPage> self(this);
    const auto act = [self](int index) {
        if (!self) return;
        if (index == 0) BookSubmitPage::show(self);
        else if (index == 1) self->_chooseBookToCopy();
        else if (index == 2) JoinBookPage::start(self);
    };
    ColoredOptionSheetOptions sheet{titles, hints, pictures, colors, std::nullopt, QStringLiteral("BookAddSheet")};
    openColoredOptionSheet(this, std::move(sheet), act);
}

void BookListPage::_chooseBookToCopy() {
    QPointer<BookListPage> self(this);
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book_to_copy();
    sheet.listType = book_list::kAll;
    sheet.singleChoice = true;
    sheet.selectedId = -2;
    sheet.callback = [self](const Book& book) {
        if (!self) return;
        // The sheets are looked up from the window and closed before the copy puts up its loading
        // dialog.
        for (ChooseBookState* open : self->window()->findChildren<ChooseBookState*>()) OverlayRoute::closeRouteOf(open);
        self->_startCopyBook(book);
    };
    ChooseBookSheet::show(this, std::move(sheet));
}

// The book is taken by value, since the caller's reference may be gone once the coroutine has been
// suspended.
QCoro::Task<> BookListPage::_startCopyBook(Book book) {
    QPointer<BookListPage> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {}, false);
    std::optional<Book> copied;
    // An exception counts as no copy: it is logged, and the list stays as it is.
    try {
        copied = co_await BookListPagePresenterImpl::copyBook(book);
    } catch (const std::exception& error) {
        qDebug() << "book copy failed:" << error.what();
    }
    // Closed whatever the outcome, so it comes ahead of the early return.
    if (loading) loading->close();
    // The page may have been closed during the wait, so this test must stand before any member is
    // used.
    if (!self || !copied) co_return;
    // The copy joins the end of the list without a new fetch; rebuild then works out the columns
    // again, as the number of books can change them.
    _books.append(*copied);
    rebuild();
}

void BookListPage::_gotoUserGuide() { BookListPagePresenterImpl::openGuide(); }
