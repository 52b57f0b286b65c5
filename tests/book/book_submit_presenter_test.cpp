// The book editor's state and save, and the type and cover lists it picks
// from, against zelto-server on a real database file.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "book/book_cover_list_source.h"
#include "book/book_cover_uploader.h"
#include "core/config/api_configs.h"
#include "generated/l10n/s.h"
#include "imageupload/network_image_cache.h"
#include "book/book_submit_presenter_impl.h"
#include "book/book_type_list_source.h"
#include "book_list_test_fixture.h"
#include "core/kv/kv.h"
#include "database/book_type_dao.h"
#include "database/kv_dao.h"

namespace {

using booktest::kBookUser;
using BookSubmitMode = BookSubmitPresenterImpl::DisplayMode;
using BookSubmitResult = BookSubmitPresenterImpl::SaveResult;

// The fixture adds short ways to build a type, run a save to its end, read the stored row and look
// at the JSON the editor sent last. The tests compare that JSON, the local row and the exact event
// list, since a save has to keep all three in step.
class BookSubmitTest : public booktest::BookListFixture {
protected:
    // Without a range the type leaves the optional empty, which the editor submits as a null
    // range.
    BookType type(int code, std::optional<QString> range = std::nullopt) {
        BookType t;
        t.type = code;
        t.name = QStringLiteral("Type %1").arg(code);
        t.range = std::move(range);
        return t;
    }
    // Runs the event loop until the save has ended. The cover defaults to "-", so tests that are
    // not about covers can leave it out.
    BookSubmitResult save(BookSubmitPresenterImpl& presenter, const QString& name,
                std::optional<QString> cover = QStringLiteral("-")) {
        return QCoro::waitFor(presenter.save(name, std::move(cover)));
    }
    // Copies the row out of the DAO's pointer; an empty optional means that no such row exists.
    std::optional<Book> stored(qint64 id) {
        const BookDao::Ptr book = BookDao().findById(id);
        return book ? std::optional<Book>(*book) : std::nullopt;
    }
    // The form field v holds JSON as text, so it is parsed a second time here. No request at all,
    // or one without v, both give a JSON null.
    static Json lastSubmitted() {
        const QList<Json> sent = requestsTo("book/submit");
        if (sent.isEmpty()) return nullptr;
        return Json::parse(sent.last()["form"].value("v", std::string("null")));
    }
};

TEST_F(BookSubmitTest, NamesAreCountedTrimmedInUtf16Units) {
    // This character lies above U+FFFF and takes two UTF-16 units, so it counts as two towards the
    // limit.
    const QString astral = QString::fromUcs4(U"\U0001F600", 1);
    // The limit is 24 units after trimming. Two spaces, 24 letters and one more space are 27
    // units, but 24 once trimmed, so they pass. 23 letters and the astral character make 25 and
    // fail.
    struct Case {
        QString name;
        std::optional<QString> error;
    } cases[] = {
        {QStringLiteral("   "), S::current().book_name_empty()},
        {QString(), S::current().book_name_empty()},
        {QString(24, QLatin1Char('a')), std::nullopt},
        {QStringLiteral("  ") + QString(24, QLatin1Char('a')) + QStringLiteral(" "), std::nullopt},
        {QString(25, QLatin1Char('a')), S::current().book_name_too_long()},
        // 24 characters, 25 code units.
        {QString(23, QLatin1Char('a')) + astral, S::current().book_name_too_long()},
    };
    for (const Case& c : cases) EXPECT_EQ(BookSubmitPresenterImpl::nameError(c.name), c.error) << c.name.toStdString();

    BookSubmitPresenterImpl presenter;
    // save() applies the same rule before it sends anything, and shows the matching text as a
    // toast.
    EXPECT_EQ(save(presenter, QStringLiteral("  ")), BookSubmitResult::EmptyName);
    EXPECT_EQ(save(presenter, QString(23, QLatin1Char('a')) + astral), BookSubmitResult::NameTooLong);
    EXPECT_TRUE(requestsTo("book/submit").isEmpty());
    EXPECT_EQ(toasts.texts, (QStringList{S::current().book_name_empty(), S::current().book_name_too_long()}));
}

TEST_F(BookSubmitTest, TheValueKeepsItsKeyOrderAndAlwaysCarriesTheRange) {
    Book edited = book(77);
    // The book to edit begins with a month that starts on day 5, so the cases can tell a kept
    // range from one set back to null.
    edited.config = BookConfig(QStringLiteral("m5"));
    edited.config->setRangeValue(QStringLiteral("m5"));
    // The expected values are compared as text, so the order of the keys counts, not only their
    // content. type appears only once one was chosen, and bookid only for an edited book, while
    // cover and range are written even when they are null.
    struct Case {
        const char* label;
        std::optional<Book> edit;
        std::function<void(BookSubmitPresenterImpl&)> step;
        std::optional<QString> cover;
        const char* expected;
    } cases[] = {
        {"new, monthly", std::nullopt, [](BookSubmitPresenterImpl&) {}, QStringLiteral("-"),
         R"({"name":"Trip","cover":"-","range":null})"},
        {"new with a type", std::nullopt, [this](BookSubmitPresenterImpl& p) { p.chooseType(type(3, QStringLiteral("q"))); },
         QStringLiteral("https://img/c.png"), R"({"name":"Trip","cover":"https://img/c.png","type":3,"range":"q"})"},
        {"day 9", std::nullopt, [](BookSubmitPresenterImpl& p) { p.chooseStartDay(9); }, std::nullopt,
         R"({"name":"Trip","cover":null,"range":"m9"})"},
        {"day 1 is no range", std::nullopt,
         [](BookSubmitPresenterImpl& p) {
             // Day 9 comes first so that there is a range to remove. Choosing day 1 then gives
             // null and not "m1", because a month from day 1 is the plain monthly mode.
             p.chooseStartDay(9);
             p.chooseStartDay(1);
         },
         QStringLiteral("-"), R"({"name":"Trip","cover":"-","range":null})"},
        {"annual", std::nullopt, [](BookSubmitPresenterImpl& p) { p.chooseMode(BookSubmitMode::Annual); }, QStringLiteral("-"),
         R"({"name":"Trip","cover":"-","range":"y"})"},
        {"all time", std::nullopt, [](BookSubmitPresenterImpl& p) { p.chooseMode(BookSubmitMode::All); }, QStringLiteral("-"),
         R"({"name":"Trip","cover":"-","range":"all"})"},
        {"edited keeps its range", edited, [](BookSubmitPresenterImpl&) {}, QStringLiteral("-"),
         R"({"name":"Trip","cover":"-","bookid":77,"range":"m5"})"},
        {"edited back to monthly", edited, [](BookSubmitPresenterImpl& p) { p.chooseMode(BookSubmitMode::Monthly); },
         QStringLiteral("-"), R"({"name":"Trip","cover":"-","bookid":77,"range":null})"},
    };
    for (const Case& c : cases) {
        // Every case gets its own presenter, so a mode or type chosen in one step cannot reach the
        // next. The name is passed with spaces around it and is expected trimmed.
        BookSubmitPresenterImpl presenter(c.edit);
        c.step(presenter);
        EXPECT_EQ(presenter.buildSubmitValue(QStringLiteral(" Trip "), c.cover).dump(), c.expected) << c.label;
    }
}

TEST_F(BookSubmitTest, TheModeAndStartDayFollowTheTypeAndTheDaySheet) {
    BookSubmitPresenterImpl presenter;
    EXPECT_TRUE(presenter.isMonthly());
    EXPECT_EQ(presenter.monthStartDay(), 1);
    // The number after the m is the start day: "m12" is still monthly, but starts on day 12.
    presenter.chooseType(type(1, QStringLiteral("m12")));
    EXPECT_TRUE(presenter.isMonthly());
    EXPECT_EQ(presenter.monthStartDay(), 12);
    presenter.chooseType(type(2, QStringLiteral("q")));
    EXPECT_FALSE(presenter.isMonthly());
    // Going back to monthly starts again from day 1; the 12 from the earlier type is not
    // remembered.
    presenter.chooseMode(BookSubmitMode::Monthly);
    EXPECT_TRUE(presenter.isMonthly());
    EXPECT_EQ(presenter.monthStartDay(), 1);
    presenter.chooseStartDay(28);
    EXPECT_EQ(presenter.monthStartDay(), 28);
    EXPECT_EQ(presenter.rangeConfig()->range, QStringLiteral("m28"));
}

TEST_F(BookSubmitTest, ANewBookIsStoredAndOnlyTheListsAreTold) {
    BookSubmitPresenterImpl presenter;
    // A type without a range, so the submitted value must carry the type 2 together with a null
    // range.
    presenter.chooseType(type(2));
    ASSERT_EQ(save(presenter, QStringLiteral("  Lisbon  "), Book::DEFAULT_COVER()), BookSubmitResult::Saved);
    ASSERT_TRUE(presenter.savedBook());
    const qint64 id = presenter.savedBook()->bookId;
    EXPECT_GT(id, 0);
    const std::optional<Book> local = stored(id);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->name, QStringLiteral("Lisbon"));
    EXPECT_EQ(local->cover, Book::DEFAULT_COVER());
    // The whole list is compared: a new book is not the current one, so nothing beyond the list
    // refresh may be sent.
    EXPECT_EQ(events, QStringList{QStringLiteral("book_refresh_local:1")});
    // Built in the same key order as the submitted value, because the two are compared as dumped
    // text.
    EXPECT_EQ(lastSubmitted().dump(),
              Json({{"name", "Lisbon"}, {"cover", Book::DEFAULT_COVER().toStdString()}, {"type", 2}, {"range", nullptr}}).dump());
}

TEST_F(BookSubmitTest, SavingTheCurrentBookTellsTheHomeAndARangeChangeOnlyWhenItChanged) {
    const qint64 id = serverBook(QStringLiteral("Household"));
    const APIResult listed = QCoro::waitFor(BookAPI().list(kBookUser, -1));
    Book current = *std::find_if(listed.dataAs<QList<Book>>()->begin(), listed.dataAs<QList<Book>>()->end(),
                                 [id](const Book& b) { return b.bookId == id; });
    ASSERT_TRUE(BookManager::instance().switchBook(current, false));
    // Drops whatever the switch has recorded, since the comparisons below expect exactly the
    // events of one save, in their order.
    events.clear();

    BookSubmitPresenterImpl same(current);
    ASSERT_EQ(save(same, QStringLiteral("Home")), BookSubmitResult::Saved);
    // Only the name changed, so no range event follows. The book is the current one, which adds
    // the event with its id.
    EXPECT_EQ(events, (QStringList{QStringLiteral("book_refresh_local:1"), QStringLiteral("book.submit:%1").arg(id)}));
    EXPECT_EQ(BookManager::instance().currentBook()->name, QStringLiteral("Home"));
    EXPECT_EQ(same.editBook()->name, QStringLiteral("Home"));

    events.clear();
    // Starts from the manager's book, which the first save has renamed; the local variable current
    // still holds the old name. From here only the range differs, so the added range event must
    // come from it.
    BookSubmitPresenterImpl changed(*BookManager::instance().currentBook());
    changed.chooseMode(BookSubmitMode::Annual);
    ASSERT_EQ(save(changed, QStringLiteral("Home")), BookSubmitResult::Saved);
    EXPECT_EQ(events, (QStringList{QStringLiteral("book_refresh_local:1"), QStringLiteral("book.submit:%1").arg(id),
                                   QStringLiteral("book.rangechanged")}));
    EXPECT_EQ(changed.editBook()->config->range, QStringLiteral("y"));
}

TEST_F(BookSubmitTest, ASecondSaveWhileOneRunsIsIgnoredAndAFailureKeepsTheEditorUsable) {
    // The delay keeps the first save open long enough for the second one to meet it.
    ASSERT_TRUE(_server->script({{"path", "book/submit"}, {"delay_ms", 300}, {"times", 1}}));
    BookSubmitPresenterImpl presenter;
    // The save runs up to its request before the call returns, so saving() is true right away.
    QCoro::Task<BookSubmitResult> first = presenter.save(QStringLiteral("One"), QStringLiteral("-"));
    EXPECT_TRUE(presenter.saving());
    // The second save ends at once with Busy and is not queued; the request count below stays at
    // one.
    EXPECT_EQ(save(presenter, QStringLiteral("Two")), BookSubmitResult::Busy);
    EXPECT_EQ(QCoro::waitFor(std::move(first)), BookSubmitResult::Saved);
    EXPECT_EQ(requestsTo("book/submit").size(), 1);

    ASSERT_TRUE(_server->script({{"path", "book/submit"}, {"ec", 500}, {"em", "No books today"}, {"times", 1}}));
    events.clear();
    // After a failure saving() has to be false again. Otherwise the last save in this test would
    // come back as Busy, although the scripted error was used up by this one.
    EXPECT_EQ(save(presenter, QStringLiteral("Three")), BookSubmitResult::Failed);
    EXPECT_FALSE(presenter.saving());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("No books today")));
    EXPECT_EQ(save(presenter, QStringLiteral("Three")), BookSubmitResult::Saved);
}

// --- the type and cover lists ---------------------------------------------

TEST_F(BookSubmitTest, TheTypeListAsksTheServerOnlyWhenEmptyOrOld) {
    // An empty list needs a refresh whatever the time is, which covers the first start on a new
    // database.
    EXPECT_TRUE(BookTypeListSource::needRefresh(BookTypeListSource::loadFromDB()));
    const std::optional<QList<BookType>> remote = QCoro::waitFor(BookTypeListSource::loadFromAPI());
    ASSERT_TRUE(remote);
    ASSERT_EQ(remote->size(), 4);
    const QList<BookType> local = BookTypeListSource::loadFromDB();
    ASSERT_EQ(local.size(), 4);
    EXPECT_EQ(local.first().name, QStringLiteral("Daily"));
    EXPECT_FALSE(BookTypeListSource::needRefresh(local));
    // At exactly the lifetime the list still counts as fresh; one millisecond more makes it old.
    // nowMs is the test's own clock, so nothing has to wait.
    nowMs += BookTypeListSource::kLifetimeMs;
    EXPECT_FALSE(BookTypeListSource::needRefresh(local));
    nowMs += 1;
    EXPECT_TRUE(BookTypeListSource::needRefresh(local));

    // A type the server stops listing stays; a failure leaves the record.
    BookTypeDao().insertOrReplace(type(9));
    ASSERT_TRUE(_server->script({{"path", "book/typeList"}, {"ec", 500}, {"em", "down"}, {"times", 1}}));
    EXPECT_FALSE(QCoro::waitFor(BookTypeListSource::loadFromAPI()));
    // The clock is still past the lifetime. The failed request must not count as a refresh, or the
    // old list would be taken as fresh.
    EXPECT_TRUE(BookTypeListSource::needRefresh(BookTypeListSource::loadFromDB()));
    ASSERT_TRUE(QCoro::waitFor(BookTypeListSource::loadFromAPI()));
    const QList<BookType> after = BookTypeListSource::loadFromDB();
    // The server's four types and the local type 9: loading writes over the listed rows but does
    // not clear the table.
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after.last().type, 9);
}

TEST_F(BookSubmitTest, TheCoverListIsOneStoredTextAskedForOncePerDay) {
    EXPECT_TRUE(BookCoverListSource::loadFromDB().isEmpty());
    // An empty list asks again each time, so a failed first load is not held back by the lifetime.
    EXPECT_TRUE(BookCoverListSource::needRefresh(QStringList{}));
    ASSERT_TRUE(_server->script({{"path", "settings/headimages"}, {"ec", 500}, {"em", "down"}, {"times", 1}}));
    EXPECT_FALSE(QCoro::waitFor(BookCoverListSource::loadFromAPI()));
    EXPECT_TRUE(BookCoverListSource::loadFromDB().isEmpty());

    const std::optional<QStringList> remote = QCoro::waitFor(BookCoverListSource::loadFromAPI());
    ASSERT_TRUE(remote);
    // What comes back from the store equals what the server gave, so writing and reading the one
    // text loses neither entries nor their order.
    EXPECT_EQ(BookCoverListSource::loadFromDB(), *remote);
    const KVDao::Ptr row = KVDao().findById(QStringLiteral("book_covers"));
    ASSERT_TRUE(row && row->value);
    // The value is a JSON array of strings, kept under one key and not as a row per cover.
    EXPECT_TRUE(row->value->startsWith(QLatin1String("[\"")));
    EXPECT_FALSE(BookCoverListSource::needRefresh(*remote));
    nowMs += BookCoverListSource::kLifetimeMs + 1;
    EXPECT_TRUE(BookCoverListSource::needRefresh(*remote));

    // A damaged row reads as no covers.
    KeyValue broken;
    // Text that does not parse gives an empty list and no error. As an empty list needs a refresh,
    // the next successful load replaces the damaged row.
    broken.key = QStringLiteral("book_covers");
    broken.value = QStringLiteral("{not a list");
    KVDao().insertOrReplace(broken);
    EXPECT_TRUE(BookCoverListSource::loadFromDB().isEmpty());
}

}  // namespace

namespace {

// The fixture sends storage traffic to the test server and starts with a fresh image cache. Each
// test writes a small cropped picture, uploads it and checks what became of the address, the file
// and, after a success, the stored and cached bytes.
class BookCoverUploadTest : public booktest::BookListFixture {
protected:
    void SetUp() override {
        BookListFixture::SetUp();
        if (HasFatalFailure()) return;
        // Needs the running server's address, so it comes after the base SetUp.
        qputenv("ZELTO_STORAGE_HOST", _server->baseUrl().toUtf8());
        NetworkImageCache::resetForTests();
        ASSERT_TRUE(_dir.isValid());
    }
    void TearDown() override {
        // An environment variable belongs to the whole process and would otherwise point later
        // tests at a server that is gone.
        qunsetenv("ZELTO_STORAGE_HOST");
        NetworkImageCache::resetForTests();
        BookListFixture::TearDown();
    }
    // Writes a real JPEG under the same path each time. The uploader removes the file, so every
    // upload needs a new call.
    QString croppedFile() {
        QImage image(108, 43, QImage::Format_RGB32);
        image.fill(QColor(0x25, 0xB8, 0x7A));
        const QString path = _dir.filePath(QStringLiteral("tmp_crop_1.jpg"));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QTemporaryDir _dir;
};

TEST_F(BookCoverUploadTest, AnOwnCoverIsStoredOnTheCoverHostAndSeedsTheCache) {
    const QString file = croppedFile();
    // The bytes are read before the upload, because the file no longer exists afterwards. It is
    // also closed first, as some platforms refuse to delete an open file.
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();

    const BookCoverUploader::Result result = QCoro::waitFor(BookCoverUploader::upload(file));
    ASSERT_TRUE(result.address);
    const QString host = ApiConfigs::getCoverImageHost();
    ASSERT_TRUE(result.address->startsWith(host));
    ASSERT_TRUE(result.address->endsWith(QLatin1String("!headimages")));
    // The address is the host, then the key, then "!headimages". Cutting the host from the front
    // and the 11 characters of the suffix from the end leaves the key, which must be 32 lower-case
    // hex digits.
    const QString key = result.address->mid(host.size()).chopped(QStringLiteral("!headimages").size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(key).hasMatch()) << key.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    // The picture was sent with a cover token, and the cache holds its bytes.
    const QList<Json> tokens = requestsTo("common/uploadtoken");
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens[0]["form"].value("dt", std::string()), "2");
    // Read back from the storage path by the bare key, without the suffix. Equal bytes show that
    // the picture was not encoded again on the way.
    EXPECT_EQ(_server->call("GET", QStringLiteral("storage/") + key).body, bytes);
    // The cache is asked with the full address, suffix included, since that is what the cover is
    // later shown by.
    QFile cached(NetworkImageCache::instance().cacheFilePath(*result.address));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), bytes);
}

TEST_F(BookCoverUploadTest, ARefusedTokenOrAFailedPutGivesNoCoverAndDropsTheFile) {
    // Each row breaks one step of the upload. reported must be true when the token request is
    // refused with a message, and false when the put itself fails.
    struct Case {
        const char* path;
        Json failure;
        bool reported;
    } cases[] = {{"common/uploadtoken", {{"ec", 500}, {"em", "refused"}}, true},
                 {"storage/upload", {{"http_status", 500}}, false}};
    for (const Case& c : cases) {
        Json script = c.failure;
        // The path is added to a copy of the failure. This script sets no times, unlike the
        // others, which is why the server is reset at the end of each round: the second row needs
        // its token request to succeed.
        script["path"] = c.path;
        ASSERT_TRUE(_server->script(script));
        const QString file = croppedFile();
        const BookCoverUploader::Result result = QCoro::waitFor(BookCoverUploader::upload(file));
        EXPECT_FALSE(result.address) << c.path;
        EXPECT_EQ(result.reported, c.reported) << c.path;
        // The cropped file goes after a failure just as after a success, so a new attempt needs a
        // new file.
        EXPECT_FALSE(QFile::exists(file)) << c.path;
        ASSERT_TRUE(_server->reset());
    }
}

}  // namespace
