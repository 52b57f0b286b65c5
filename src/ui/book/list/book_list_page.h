#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "book/book_list_presenter_impl.h"
#include "core/eventbus/base_state.h"
#include "ui/widget/zt_refresh_controls.h"

class BookGridView;
class ICategoryRefresher;
class LazyLoadEmptyPage;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class ZTRefreshIndicator;

// The user's books as a grid of cards: list kind 1 is the book manager
// (switch books, add, copy, join, sort, hidden books, columns); list kind 0
// the hidden books. A tap on a card switches to that book and closes the
// page; its more button opens the book's detail.
class BookListPage : public QWidget, public BookListView, public BaseState {
    Q_OBJECT
public:
    explicit BookListPage(int listType = book_list::kShown, QWidget* parent = nullptr);
    ~BookListPage() override;

    // Opens the shown books: a dialog on desktop widths, else a page.
    static void start(QWidget* context);
    // Opens a page of the list kind the same way.
    static void open(QWidget* context, int listType);
    // The category refresher that switching uses (tests); none restores
    // the server's.
    static void setCategoryRefresherForTests(std::shared_ptr<ICategoryRefresher> refresher);

    int listType() const { return _listType; }
    bool loaded() const { return _loaded; }
    int columns() const { return _columns; }
    const QList<Book>& books() const { return _books; }
    BookGridView* grid() const { return _grid; }
    ZTRefreshAppBarButton* refreshButton() const { return _refreshButton; }
    BookListPresenterImpl& presenter() { return *_presenter; }
    // What the body shows: "placeholder", "grid" or "empty".
    QString bodyState() const;

    void onGetList(const std::optional<QList<Book>>& list, bool finished) override;
    std::optional<EventMap> initEventBus() override;

    QCoro::Task<> _refresh(bool force);
    // The card's tap: switches to the book and closes the page.
    void switchToBook(const Book& book);
    // The card's more button.
    void openDetail(const Book& book);
    void showSettingSheet();
    void _showAddOptionSheet();
    void _chooseBookToCopy();
    QCoro::Task<> _startCopyBook(Book book);
    // Sets and stores the phone-sized column count.
    void setColumns(int columns);
    void _gotoUserGuide();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildAppBar();
    void closePage();

    int _listType;
    std::unique_ptr<BookListPresenterImpl> _presenter;
    bool _loaded = false;
    int _columns = 1;
    QList<Book> _books;

    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    QPointer<ZTRefreshAppBarButton> _refreshButton;
    QStackedLayout* _stack = nullptr;
    LazyLoadEmptyPage* _placeholder = nullptr;
    QWidget* _body = nullptr;
    BookGridView* _grid = nullptr;
    ZTRefreshIndicator* _refresher = nullptr;
    QWidget* _emptyHint = nullptr;
    bool _barLoggedIn = false;
    bool _barDesktop = false;
};
