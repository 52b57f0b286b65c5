// Books, their configuration and periods, types and members.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include "bean/book.h"
#include "support/json_text.h"
#include "bean/book_config.h"
#include "bean/book_member.h"
#include "bean/book_type.h"
#include "bean/filter/date_filter.h"
#include "bean/image_load_progress.h"
#include "bean/json_utils.h"
#include "bean/user.h"
#include "bean/user_log.h"
#include "core/config/api_configs.h"
#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "core/server_host_config.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/session_test_support.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Formats in the process's local time zone, so a test that compares the text with fixed times must
// first pin the zone with ScopedTimeZone.
QString local(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Books read the resource and image hosts from the preference store.
class BookTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV::resetForTests();
        KV::init();
        ServerHostConfig::resetForTests();
        // DefaultBookAndCovers compares localized names such as "Initial Book", so the language is
        // fixed here rather than taken from the machine.
        S::load(AppLocale(QStringLiteral("en")));
    }
    // ImageHostConfig is reset here but not in SetUp, so a test that saves an image host, as
    // DefaultBookAndCovers does, relies on this step to keep its host away from later tests.
    void TearDown() override {
        ServerHostConfig::resetForTests();
        ImageHostConfig::resetForTests();
        KV::resetForTests();
    }
    // Members are built before SetUp runs and destroyed after TearDown, in reverse order, so the
    // test home outlasts both the session and everything TearDown resets.
    TestHome _home;
    // Tests choose the logged-in user by assigning userId; checks without a user argument, such as
    // isOwner() and canQuitBook(), follow it.
    FakeLoginSession _session;
};

TEST_F(BookTest, JsonFormWithAndWithoutConfiguration) {
    Book plain(7, QStringLiteral("u1"));
    plain.name = QStringLiteral("Home");
    // Comparing the dump pins key order and defaults as well as values. Note that config is the
    // string "null", JSON text inside a JSON string, while the other unset fields are real JSON
    // nulls.
    EXPECT_EQ(plain.toJson().dump(),
              R"({"bookid":7,"userid":"u1","name":"Home","cover":null,"createtime":0,"sort":0,"type":null,)"
              R"("visible":1,"membercount":1,"typename":null,"memberid":null,"config":"null"})");
    // The text "null" in config must read back as no configuration, not as an empty one, or the
    // round trip would not be stable.
    const Book back = *Book::fromJson(plain.toJson());
    EXPECT_FALSE(back.config);
    EXPECT_EQ(back.toJson(), plain.toJson());

    plain.config = BookConfig(QStringLiteral("m5"));
    // The configuration is encoded twice: its own JSON object is dumped to text, and that text
    // becomes the string value of the config key.
    EXPECT_EQ(plain.toJson()["config"], "{\"range\":\"m5\"}");
    EXPECT_EQ(Book::fromJson(plain.toJson())->config->monthStartDay, 5);
    plain.config = BookConfig(std::nullopt);  // a configuration without range writes null too
    EXPECT_EQ(plain.toJson()["config"], "null");

    // The server sends the configuration as a map, and members.
    const Book shared = *Book::fromJson(J(R"({"bookid":1700000000000123456,"userid":"u1","config":{"range":"q"},
        "createtime":null,"visible":null,"membercount":null,"memberid":"u2",
        "members":[{"bookid":1700000000000123456,"id":"u1"},null,{"bookid":1700000000000123456,"id":"u2","name":"B"}]})"));
    // An id this large is beyond 2^53, where doubles stop holding every integer. Read through a
    // double it would come back as 1700000000000123392, so the reader has to keep it as a 64-bit
    // integer.
    EXPECT_EQ(shared.bookId, 1700000000000123456);
    EXPECT_EQ(shared.config->range, QStringLiteral("q"));
    // An absent sort stays empty although a newly constructed book writes 0. The fields below were
    // sent as null and fall back to their defaults instead: 0 for the creation time, 1 for visible
    // and membercount.
    EXPECT_FALSE(shared.sort);  // absent from the map
    EXPECT_EQ(shared.createtimeInSec, 0);
    EXPECT_EQ(shared.visible, 1);
    EXPECT_EQ(shared.membercount, 1);
    ASSERT_TRUE(shared.members);
    // Three entries were sent and the null one is dropped, so u2 moves from index 2 to index 1.
    ASSERT_EQ(shared.members->size(), 2);
    // The member's key was not in the map; it is built from the book id followed directly by the
    // user id.
    EXPECT_EQ(shared.members->at(1).primaryKey, QStringLiteral("1700000000000123456u2"));
    // Members are read from the server's map but not written back, so a round trip through
    // toJson() loses them.
    EXPECT_FALSE(shared.toJson().contains("members"));
    // A null member list reads as an empty list, while an absent key leaves the list unset, so
    // callers can tell the two apart.
    EXPECT_EQ(Book::fromJson(J(R"({"bookid":1,"userid":"u","members":null})"))->members->size(), 0);
    EXPECT_FALSE(Book::fromJson(J(R"({"bookid":1,"userid":"u"})"))->members);
    // JSON null in place of the whole book gives an empty result; the malformed maps below throw
    // instead.
    EXPECT_FALSE(Book::fromJson(Json()));

    // In order: no book id, an id sent as text, no user id, configuration text that does not
    // parse, members as a map, a member without a book id, and a number sent as text. Values of
    // the wrong type are rejected, not converted.
    const char* broken[] = {
        R"({"userid":"u"})",
        R"({"bookid":"1","userid":"u"})",
        R"({"bookid":1})",
        R"({"bookid":1,"userid":"u","config":"{broken"})",
        R"({"bookid":1,"userid":"u","members":{"a":1}})",
        R"({"bookid":1,"userid":"u","members":[{"id":"u"}]})",
        R"({"bookid":1,"userid":"u","visible":"1"})",
    };
    for (const char* map : broken) {
        SCOPED_TRACE(map);
        EXPECT_THROW(Book::fromJson(J(map)), JsonReadError);
    }
    // The log text shows only the range of the configuration, not its JSON, and writes null for
    // unset fields.
    EXPECT_EQ(shared.toString(), QStringLiteral("bookid=1700000000000123456; name=null; config=q; cover=null"));
}

TEST_F(BookTest, OwnerAndMember) {
    Book b(3, QStringLiteral("u1"));
    b.memberId = QStringLiteral("u2");
    // canUser() accepts the owner or the user in memberId, and judges the id it is given, not the
    // login.
    EXPECT_TRUE(b.canUser(QStringLiteral("u1")));
    EXPECT_TRUE(b.canUser(QStringLiteral("u2")));
    EXPECT_FALSE(b.canUser(QStringLiteral("u3")));
    EXPECT_TRUE(b.isBookOwner(QStringLiteral("u1")));
    EXPECT_FALSE(b.isBookOwner(QStringLiteral("u2")));

    struct Case {
        const char* login;
        bool owner;
        bool member;
    };
    // The two roles exclude each other: the owner u1 does not count as a member. An empty login
    // has neither role.
    const Case cases[] = {{"u1", true, false}, {"u2", false, true}, {"u3", false, false}, {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        _session.userId = QString::fromUtf8(c.login);
        EXPECT_EQ(b.isOwner(), c.owner);
        EXPECT_EQ(b.isMember(), c.member);
    }
}

TEST_F(BookTest, DefaultBookAndCovers) {
    const Book startUp = Book::newDefaultBook();
    EXPECT_EQ(startUp.bookId, -1);
    EXPECT_EQ(startUp.userid, QString());
    // The name is Chinese although SetUp loaded English, so without the argument the default book
    // does not follow the loaded language.
    EXPECT_EQ(startUp.name, QStringLiteral("初始账本"));
    EXPECT_FALSE(startUp.typeName);
    EXPECT_EQ(startUp.cover, Book::DEFAULT_COVER());
    EXPECT_TRUE(Book::DEFAULT_COVER().startsWith(ServerHostConfig::getResUrl(QStringLiteral("headerimages2/"))));
    EXPECT_TRUE(Book::DEFAULT_COVER().endsWith(QStringLiteral(".jpg!headerimages2")));
    EXPECT_EQ(Book::CUSTOM_COVER_BG(), ServerHostConfig::getResUrl(QStringLiteral("custom_book_cover.jpg!headerimages2")));

    _session.userId = QStringLiteral("u1");
    // With true, the name and type name come from the loaded language and the book belongs to the
    // logged-in user.
    const Book shown = Book::newDefaultBook(true);
    EXPECT_EQ(shown.userid, QStringLiteral("u1"));
    EXPECT_EQ(shown.name, QStringLiteral("Initial Book"));
    EXPECT_EQ(shown.typeName, QStringLiteral("Daily Book"));

    // The cover shown: a bare picture name is one of the resource host's;
    // nothing else is rewritten.
    const QString res = ServerHostConfig::getResUrl(QString());
    struct Case {
        std::optional<QString> cover;
        bool pure;
        QString shown;
    };
    // Unset and empty covers both fall back to the default. Only one or two dashes count as a pure
    // cover; three are ordinary text. A name with a style suffix after "!" is still a bare name
    // and gets the host, while a slash, a double dot or a space keeps the value as it is.
    const Case cases[] = {
        {std::nullopt, false, Book::DEFAULT_COVER()},
        {QString(), false, Book::DEFAULT_COVER()},
        {QStringLiteral("-"), true, QStringLiteral("-")},
        {QStringLiteral("--"), true, QStringLiteral("--")},
        {QStringLiteral("---"), false, QStringLiteral("---")},
        {QStringLiteral("https://x/c.jpg"), false, QStringLiteral("https://x/c.jpg")},
        {QStringLiteral("bookcover_3.png"), false, res + QStringLiteral("bookcover_3.png")},
        {QStringLiteral("bookcover_3.png!headimages"), false, res + QStringLiteral("bookcover_3.png!headimages")},
        {QStringLiteral("../etc/passwd"), false, QStringLiteral("../etc/passwd")},
        {QStringLiteral("a/b.png"), false, QStringLiteral("a/b.png")},
        {QStringLiteral("x..png"), false, QStringLiteral("x..png")},
        {QStringLiteral("c d.png"), false, QStringLiteral("c d.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json_utils::textOrNull(c.cover).toStdString());
        Book b(1, QStringLiteral("u1"));
        b.cover = c.cover;
        EXPECT_EQ(b.isPureCover(), c.pure);
        EXPECT_EQ(b.getCover(), c.shown);
    }

    EXPECT_EQ(Book::buildCoverImageUrl(QStringLiteral("c1.jpg")), ApiConfigs::getCoverImageHost() + "c1.jpg!headimages");
    // Saving a new host takes effect on the next call, so the address is built from the current
    // setting each time.
    ApiConfigs::save(QStringLiteral("pub_image_host"), "https://img.example/");
    EXPECT_EQ(Book::buildCoverImageUrl(QStringLiteral("c1.jpg")), QStringLiteral("https://img.example/c1.jpg!headimages"));

    // The flag makes a difference for a second argument of 1, which gives 4 with it and about
    // 2.479 without; the cases with 2 and 3 both give 2.
    EXPECT_EQ(Book::getBookRatio(false, 2), 2);
    EXPECT_EQ(Book::getBookRatio(true, 3), 2);
    EXPECT_EQ(Book::getBookRatio(true, 1), 4);
    EXPECT_DOUBLE_EQ(Book::getBookRatio(false, 1), 2.4785714285714286);
}

TEST(BookConfig, RangeValues) {
    struct Case {
        std::optional<QString> value;
        std::optional<QString> range;
        int day;
        bool custom;
        bool all;
    };
    // "w" is not an accepted range and leaves it unset. "mx" is kept and counts as a custom month,
    // but its day does not parse, so the start day stays at 1. "m1" is custom too, even though it
    // covers the same days as a calendar month.
    const Case cases[] = {
        {QStringLiteral("m5"), QStringLiteral("m5"), 5, true, false},
        {QStringLiteral("m28"), QStringLiteral("m28"), 28, true, false},
        {QStringLiteral("m1"), QStringLiteral("m1"), 1, true, false},
        {QStringLiteral("mx"), QStringLiteral("mx"), 1, true, false},
        {QStringLiteral("w"), std::nullopt, 1, false, false},
        {QStringLiteral("q"), QStringLiteral("q"), 1, false, false},
        {QStringLiteral("y"), QStringLiteral("y"), 1, false, false},
        {QStringLiteral("all"), QStringLiteral("all"), 1, false, true},
        {QString(), std::nullopt, 1, false, false},
        {std::nullopt, std::nullopt, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json_utils::textOrNull(c.value).toStdString());
        const BookConfig config(c.value);
        EXPECT_EQ(config.range, c.range);
        EXPECT_EQ(config.monthStartDay, c.day);
        EXPECT_EQ(config.isCustomMonth(), c.custom);
        EXPECT_EQ(config.isAll(), c.all);
    }

    // A start day that does not read leaves the earlier range in place.
    BookConfig config(QStringLiteral("m5"));
    config.setRangeValue(QStringLiteral("m0"));
    EXPECT_EQ(config.range, QStringLiteral("m5"));
    EXPECT_EQ(config.monthStartDay, 1);

    // A start day of 1 is the plain calendar month, which is expressed by having no range at all;
    // 0 is treated the same way.
    EXPECT_EQ(BookConfig::buildRangeValue(1), std::nullopt);
    EXPECT_EQ(BookConfig::buildRangeValue(0), std::nullopt);
    EXPECT_EQ(BookConfig::buildRangeValue(28), QStringLiteral("m28"));

    EXPECT_FALSE(BookConfig::fromJson(Json()));
    // A map without the range key is no configuration, whereas a range of null below gives a
    // configuration that exists and writes itself as JSON null.
    EXPECT_FALSE(BookConfig::fromJson(Json::object()));
    EXPECT_EQ(BookConfig::fromJson(J(R"({"range":"m5"})"))->monthStartDay, 5);
    EXPECT_EQ(BookConfig::fromJson(J(R"({"range":null})"))->toJson(), Json());
    EXPECT_EQ(BookConfig(QStringLiteral("y")).toJson().dump(), R"({"range":"y"})");
    EXPECT_THROW(BookConfig::fromJson(J(R"({"range":5})")), JsonReadError);
}

TEST(BookConfig, BookMonthsAcrossMonthEndsAndLeapYears) {
    // The expected texts are local times, and the ranges are computed in local time too, so both
    // must use the same fixed zone.
    ScopedTimeZone zone("Asia/Shanghai");
    struct Case {
        int year, month;
        std::optional<QString> range;
        const char* start;
        const char* end;
    };
    // A start day past the month's end rolls into the next month. With m31 in January 2023, the
    // following start would be February 31, which becomes March 3, so January's book month ends on
    // March 2. February's then runs from March 3 to March 30, the day before March 31. Month 13
    // rolls into the next January, and "q" is treated as a calendar month here.
    const Case cases[] = {
        {2024, 2, std::nullopt, "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
        {2023, 2, std::nullopt, "2023-02-01 00:00:00", "2023-02-28 23:59:59"},
        {2023, 12, std::nullopt, "2023-12-01 00:00:00", "2023-12-31 23:59:59"},
        {2024, 12, QStringLiteral("m10"), "2024-12-10 00:00:00", "2025-01-09 23:59:59"},
        {2023, 1, QStringLiteral("m31"), "2023-01-31 00:00:00", "2023-03-02 23:59:59"},
        {2023, 2, QStringLiteral("m31"), "2023-03-03 00:00:00", "2023-03-30 23:59:59"},
        {2024, 1, QStringLiteral("m31"), "2024-01-31 00:00:00", "2024-03-01 23:59:59"},
        {2024, 2, QStringLiteral("m31"), "2024-03-02 00:00:00", "2024-03-30 23:59:59"},
        {2024, 2, QStringLiteral("m29"), "2024-02-29 00:00:00", "2024-03-28 23:59:59"},
        {2023, 2, QStringLiteral("m29"), "2023-03-01 00:00:00", "2023-03-28 23:59:59"},
        {2024, 13, std::nullopt, "2025-01-01 00:00:00", "2025-01-31 23:59:59"},
        {2024, 3, QStringLiteral("q"), "2024-03-01 00:00:00", "2024-03-31 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " " << json_utils::textOrNull(c.range).toStdString());
        const BookConfig config(c.range);
        // Cases without a range pass a null configuration, which must give the calendar month.
        const QList<qint64> r = BookConfig::getTimeRangeInSec(c.year, c.month, c.range ? &config : nullptr);
        ASSERT_EQ(r.size(), 2);
        EXPECT_EQ(local(r[0]), QString::fromUtf8(c.start));
        EXPECT_EQ(local(r[1]), QString::fromUtf8(c.end));
        // The next book month starts one second later.
        EXPECT_EQ(BookConfig::getTimeRangeInSec(c.year, c.month + 1, c.range ? &config : nullptr)[0], r[1] + 1);
    }
}

TEST(BookConfig, BookMonthOverADaylightSavingChange) {
    ScopedTimeZone zone("Europe/Berlin");
    const QList<qint64> march = BookConfig::getTimeRangeInSec(2024, 3, nullptr);
    EXPECT_EQ(local(march[0]), QStringLiteral("2024-03-01 00:00:00"));
    EXPECT_EQ(local(march[1]), QStringLiteral("2024-03-31 23:59:59"));
    // Clocks in Berlin go forward on March 31, 2024, so that day has 23 hours and the month is
    // 3600 seconds short of 31 full days. Adding 86400 seconds per day would miss the real end.
    // The 1 is added because the end second is inclusive.
    EXPECT_EQ(march[1] - march[0] + 1, 31 * 86400 - 3600);
}

TEST(BookConfig, DisplayOfCustomMonths) {
    // The default locale is shared by the whole process, so it is kept here and put back at the
    // end. The checks between are EXPECT, which carry on after a failure; an ASSERT would return
    // early and leave the changed locale to later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const BookConfig fifth(QStringLiteral("m5"));
    EXPECT_EQ(BookConfig::getRangDisplay(&fifth, 2024, 3), QStringLiteral("3/5/2024 ~ 4/4/2024"));
    // The last argument picks the short form, month and day without the year, so the December
    // range below gives no sign that it ends in the next year.
    EXPECT_EQ(BookConfig::getRangDisplay(&fifth, 2024, 3, true), QStringLiteral("Mar 5 ~ Apr 4"));
    EXPECT_EQ(BookConfig::getRangDisplay(&fifth, 2024, 12, true), QStringLiteral("Dec 5 ~ Jan 4"));
    const BookConfig first(QStringLiteral("m1"));
    EXPECT_EQ(BookConfig::getRangDisplay(&first, 2024, 2), QStringLiteral("2/1/2024 ~ 2/29/2024"));
    const BookConfig last(QStringLiteral("m31"));
    // The text follows the same rollover as getTimeRangeInSec(): February 31, 2023 becomes March
    // 3.
    EXPECT_EQ(BookConfig::getRangDisplay(&last, 2023, 2, true), QStringLiteral("Mar 3 ~ Mar 30"));
    const BookConfig quarters(QStringLiteral("q"));
    // Only custom months have a text to show; quarters and a missing configuration give none.
    EXPECT_EQ(BookConfig::getRangDisplay(&quarters, 2024, 3), std::nullopt);
    EXPECT_EQ(BookConfig::getRangDisplay(nullptr, 2024, 3), std::nullopt);

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The same call now follows the Chinese default locale, so the format is looked up on each
    // call, not stored in the configuration.
    EXPECT_EQ(BookConfig::getRangDisplay(&fifth, 2024, 3, true), QStringLiteral("3月5日 ~ 4月4日"));
    QLocale::setDefault(previous);
}

TEST(BookType, ReaderAndJsonForm) {
    EXPECT_FALSE(BookType::fromJson(Json()));
    // The type key has to be present for a book type to be read, but its value may be null, as the
    // all-null case below shows.
    EXPECT_FALSE(BookType::fromJson(J(R"({"name":"Trip"})")));
    const Json full = J(R"({"type":3,"name":"Trip","desc":"d","icon":"i.png","range":"m5"})");
    EXPECT_EQ(BookType::fromJson(full)->toJson(), full);
    EXPECT_EQ(BookType::fromJson(J(R"({"type":null})"))->toJson().dump(),
              R"({"type":null,"name":null,"desc":null,"icon":null,"range":null})");
    EXPECT_THROW(BookType::fromJson(J(R"({"type":"3"})")), JsonReadError);
}

TEST_F(BookTest, MembersAndTheirRights) {
    const BookMember m(12, QStringLiteral("Ann"), QStringLiteral("u7"));
    EXPECT_EQ(m.primaryKey, QStringLiteral("12u7"));
    // The key is the book id and the user id joined without a separator: 12 and "u7" give "12u7".
    EXPECT_EQ(m.toJson().dump(), R"({"pkey":"12u7","bookid":12,"id":"u7","name":"Ann","avatar":null})");
    const BookMember back = *BookMember::fromJson(m.toJson());
    EXPECT_EQ(back.primaryKey, QStringLiteral("12u7"));
    EXPECT_FALSE(BookMember::fromJson(Json()));
    EXPECT_THROW(BookMember::fromJson(J(R"({"id":"u7"})")), JsonReadError);
    EXPECT_THROW(BookMember::fromJson(J(R"({"bookid":12})")), JsonReadError);

    User u;
    u.id = QStringLiteral("u9");
    u.name = QStringLiteral("Bo");
    u.avatar = QStringLiteral("a.png");
    const BookMember fromUser = BookMember::fromUser(u);
    // A user carries no book, so the member gets book id -1, which also ends up in its key.
    EXPECT_EQ(fromUser.toJson().dump(), R"({"pkey":"-1u9","bookid":-1,"id":"u9","name":"Bo","avatar":"a.png"})");

    struct Case {
        const char* login;
        const char* member;
        bool quit;
        bool remove;
    };
    // The owner is u1.
    const Case cases[] = {
        {"u1", "u1", false, false}, {"u1", "u2", false, true}, {"u2", "u2", true, false},
        {"u2", "u3", false, false}, {"", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.login << " / " << c.member);
        _session.userId = QString::fromUtf8(c.login);
        // Both functions take the owner's id and the member's id, and compare them with the login.
        // Quitting is for a member acting on their own entry, removing is for the owner acting on
        // someone else's. The owner can do neither to themselves, and an empty login matching an
        // empty member id grants nothing.
        EXPECT_EQ(BookMember::canQuitBook(QStringLiteral("u1"), QString::fromUtf8(c.member)), c.quit);
        EXPECT_EQ(BookMember::canRemoveMember(QStringLiteral("u1"), QString::fromUtf8(c.member)), c.remove);
    }
}

TEST_F(BookTest, ClearBookLogMessage) {
    ScopedTimeZone zone("Asia/Shanghai");
    Book b(5, QStringLiteral("u1"));
    b.name = QStringLiteral("Home");
    // The message holds local times: 1704067200 is midnight UTC on January 1, 2024, which is 08:00
    // in Shanghai. The id is written after the fixed prefix "bkk".
    EXPECT_EQ(UserLog::newClearBookLog(&b, 1704067200, 1706745599).message,
              QStringLiteral("book=Home;id=bkk5;start=2024-01-01 08:00:00;end=2024-02-01 07:59:59"));
    // Without a book the message is still written, with null in place of both the name and the id.
    EXPECT_EQ(UserLog::newClearBookLog(nullptr, 1704067200, 1704067200).message,
              QStringLiteral("book=null;id=bkknull;start=2024-01-01 08:00:00;end=2024-01-01 08:00:00"));
    EXPECT_EQ(UserLog::newClearBookLog(nullptr, 0, 0).tag, QStringLiteral("ClearBook"));
}

TEST_F(BookTest, ClearBudgetLogMessage) {
    Book b(5, QStringLiteral("u1"));
    b.name = QStringLiteral("Home");
    // A month filter is written as year and month without a leading zero; the year filter below
    // gives the year alone. A book without a name is written as null.
    EXPECT_EQ(UserLog::newClearBudgetLog(b, DateFilter::create(2024, 5)).message, QStringLiteral("book=Home,date=2024,5"));
    const UserLog year = UserLog::newClearBudgetLog(Book(6, QStringLiteral("u1")), DateFilter::newYearFilter(2023));
    EXPECT_EQ(year.tag, QStringLiteral("ClearBudget"));
    EXPECT_EQ(year.message, QStringLiteral("book=null,date=2023"));
}

TEST(ImageLoadProgress, ShareOfTheExpectedBytes) {
    struct Case {
        std::optional<qint64> total;
        qint64 download;
        double progress;
    };
    // A missing or zero total gives 0, which avoids dividing by zero. Otherwise it is download
    // over total, 50 / 200 = 0.25, and it is not capped: 150 of 100 expected bytes gives 1.5.
    const Case cases[] = {{std::nullopt, 50, 0}, {0, 50, 0}, {200, 50, 0.25}, {200, 200, 1}, {100, 150, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.download);
        EXPECT_DOUBLE_EQ(ImageLoadProgress(c.total, c.download).progress, c.progress);
    }
}

}  // namespace
