// The book lists: a server list of 200 books with 5 members each stored in
// one transaction, and the grid of 200 cards built and painted in a
// 1200 x 700 window with every cover already decoded in the image cache.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include "account/account_manager.h"
#include "bean/user.h"
#include "book/book_list_presenter_impl.h"
#include "core/database/db_provider.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "imageupload/network_image_cache.h"
#include "ui/book/list/book_item_widget.h"

namespace {

constexpr int kBookBenchBooks = 200;

// Sets the temporary home before KV and the database are started, so the later steps find it in
// the environment. The account it signs in is u1, the same id the generated books are given as
// their owner.
struct BookBenchProfile {
    BookBenchProfile() {
        qputenv("ZELTO_HOME", home.path().toUtf8());
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        DBProvider::db().tryOpen();
        User user;
        user.id = QStringLiteral("u1");
        user.platform = User::kPlatformEmail;
        AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
    }
    // Built before the constructor body runs, so its path is ready for qputenv. It must live as
    // long as the profile, because its destructor removes the directory with whatever was stored
    // there.
    QTemporaryDir home;
};

// The static is built on the first call and kept until the program ends, so a second benchmark
// does not sign in again.
BookBenchProfile& bookBenchProfile() {
    static BookBenchProfile profile;
    return profile;
}

QList<Book> bookBenchBooks() {
    QList<Book> books;
    for (int i = 0; i < kBookBenchBooks; ++i) {
        Book b(1000 + i, QStringLiteral("u1"));
        b.name = QStringLiteral("Book number %1").arg(i);
        // Eight covers are shared by all the books: books 3, 11 and 19 get cover_3. The grid
        // benchmark fills the image cache for the same eight, so a change of this number has to be
        // made there too.
        b.cover = QStringLiteral("https://covers.example.org/cover_%1.jpg").arg(i % 8);
        b.sort = i;
        b.createtimeInSec = 1700000000 + i;
        b.membercount = 5;
        QList<BookMember> members;
        for (int m = 0; m < 5; ++m)
            members.append(BookMember(b.bookId, QStringLiteral("Member %1").arg(m), QStringLiteral("u%1").arg(m + 1),
                                      QStringLiteral("https://avatars.example.org/%1.png").arg(m)));
        b.members = members;
        books.append(b);
    }
    return books;
}

void BM_BookListStoreServerList(benchmark::State& state) {
    bookBenchProfile();
    const QList<Book> books = bookBenchBooks();
    BookListPresenterImpl presenter;
    // The list is the same each time, so from the second iteration on the store meets books that
    // it has already been given.
    for (auto _ : state) presenter.saveNewBookList(books, book_list::kShown);
    state.counters["books"] = kBookBenchBooks;
}
BENCHMARK(BM_BookListStoreServerList)->Unit(benchmark::kMillisecond);

void BM_BookGridBuildAndPaint(benchmark::State& state) {
    bookBenchProfile();
    const QList<Book> books = bookBenchBooks();
    BookGridView grid(BookItemOptions{});
    grid.resize(1200, 700);
    grid.setShape(1, Book::getBookRatio(true, 1));
    grid.bookModel()->setBooks(books);
    // Laid out here as well as in the loop, because the card size read next comes from the cell of
    // the first book.
    grid.doItemsLayout();
    // Every cover decoded at the card's size, as after the first showing.
    const QSize card = BookItemWidget::cardRect(grid.cellRect(0)).size();
    QImage picture(card, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x65, 0x92, 0xFD));
    // The key joins the cover's address with the card's width and height, as in
    // cover_3.jpg#150x200 for a card of 150 x 200. The pictures therefore belong to this grid size
    // and shape only.
    for (int i = 0; i < 8; ++i)
        NetworkImageCache::instance().putMemoryImage(
            QStringLiteral("https://covers.example.org/cover_%1.jpg#%2x%3").arg(i).arg(card.width()).arg(card.height()),
            picture);
    QImage canvas(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Setting the books again puts the building of the model and the layout inside the
        // measured time, not the painting alone.
        grid.bookModel()->setBooks(books);
        grid.doItemsLayout();
        canvas.fill(Qt::white);
        grid.viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["cards"] = kBookBenchBooks;
}
BENCHMARK(BM_BookGridBuildAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace
