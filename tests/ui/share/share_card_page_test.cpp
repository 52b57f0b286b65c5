// The year card page in the window: Data and Theme, saving a PNG that
// decodes, sharing through the sharer, a card that cannot be made, and the
// statistics header's entry; looked at in every theme.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "account/account_manager.h"
#include "bean/user.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/kv/kv.h"
#include "stat/local_stat_helper.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "imageupload/network_image_cache.h"
#include "support/test_home.h"
#include "support/window_click.h"
#include "ui/base/shell_fixture.h"
#include "ui/common/file_selector.h"
#include "ui/share/share_card_page.h"
#include "ui/share/yearcard/year_card_widget.h"
#include "utils/clock.h"

namespace {

// Noon in local time, as whole seconds since the epoch. Local means the zone of the fixture's _tz,
// and noon keeps the date well away from both midnights.
qint64 scAt(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }

// Stands in for the save dialog. saveFile() notes the suggested name and hands back answer at
// once: a path is the user's choice, and no value is a cancelled dialog. openFiles() picks
// nothing.
class ScSaveSelector final : public FileSelector {
public:
    std::optional<QString> answer;
    QString offered;
    FilePick openFiles(QWidget*, const FileTypeGroup&) override { return {}; }
    std::optional<QString> saveFile(QWidget*, const QString& suggestedName) override {
        offered = suggestedName;
        return answer;
    }
};

// Stands in for the system share. It notes what it was given before it answers, so path, mime and
// size are filled even when available is false and the share counts as failed.
class ScSharer final : public ImageSharer {
public:
    bool available = true;
    QString path;
    QString mime;
    QSize size;
    bool share(const QString& p, const QImage& image, const QString& mimeType, const QString&) override {
        path = p;
        mime = mimeType;
        size = image.size();
        return available;
    }
};

class ShareCardPageTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        UserApiConfigs::resetForTests();
        AccountManager::resetForTests();
        // Today is held at 28 December 2024. The user registered on 1 March 2023, 668 days
        // earlier, so the day count on the card does not depend on when the tests run.
        zelto::clock::setForTests([] { return QDateTime(QDate(2024, 12, 28), QTime(12, 0)).toMSecsSinceEpoch(); });
        User user;
        user.id = QStringLiteral("u1");
        user.name = QStringLiteral("Mia");
        user.time = scAt(2023, 3, 1);
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        CategoryDao::List cates;
        for (const auto& [id, name, type] : {std::tuple{10, "Food", 0}, std::tuple{20, "Rent", 0}, std::tuple{30, "Salary", 1}}) {
            Category c(QString::fromLatin1(name), type);
            c.id = id;
            c.userid = QStringLiteral("u1");
            c.bookId = -1;
            cates.append(std::make_shared<Category>(c));
        }
        CategoryDao().saveAll(cates);
        BillDao::List bills;
        // Id, type, money, category and month. Spending comes to 35.5 + 1800 + 22.8 = 1858.30; the
        // income of 52000 must stay out of that sum and out of the largest and smallest spend.
        const std::tuple<int, int, double, int, int> rows[] = {{1, 0, 35.5, 10, 3}, {2, 0, 1800, 20, 4}, {3, 1, 52000, 30, 5},
                                                                {4, 0, 22.8, 10, 6}};
        for (const auto& [id, type, money, cate, month] : rows) {
            auto b = std::make_shared<Bill>();
            b->id = id;
            b->userid = QStringLiteral("u1");
            b->type = type;
            b->money = money;
            b->cateid = cate;
            b->time = scAt(2024, month, 2);
            b->bookId = -1;
            b->status = Bill::kStatusSynced;
            bills.append(b);
        }
        BillDao().saveAll(bills);
        // Both are members installed by address, so TearDown has to take them out again before the
        // fixture is destroyed.
        FileSelector::install(&selector);
        ImageSharer::install(&sharer);
    }
    void TearDown() override {
        ImageSharer::install(nullptr);
        FileSelector::install(nullptr);
        ShellFixture::TearDown();
        zelto::clock::setForTests({});
        AccountManager::resetForTests();
        UserApiConfigs::resetForTests();
        DBProvider::db().close();
        KV::resetForTests();
    }
    // Works the year's statistics out of the database at the moment of the call, so SetUp must
    // have saved the bills first. Book -1 is the one the seeded categories and bills carry.
    static ShareCardParams params() {
        const DateFilter date = DateFilter::newYearFilter(2024);
        BookFilter books;
        books.addBook(Book(-1, QStringLiteral("u1")));
        ShareCardParams p;
        p.year = 2024;
        p.bookFilter = books;
        // The filters go in as pointers to locals, which live until the function returns; the last
        // two are null.
        TimeRangeStatistics stats = LocalStatHelper().stat({&date, &books, nullptr, nullptr});
        stats.prepare();
        p.statistics = std::make_shared<const TimeRangeStatistics>(std::move(stats));
        return p;
    }
    ShareCardPage* openPage() {
        auto* page = new ShareCardPage(params());
        nav()->push(page);
        flush();
        return page;
    }
    // Gives the page up to 50 waits of 10 ms, about half a second, with the event loop running so
    // that its work can finish. It returns without failing when the time is up, so the tests check
    // busy() themselves.
    void waitIdle(ShareCardPage* page) {
        for (int i = 0; i < 50 && page->busy(); ++i) QTest::qWait(10);
        flush();
    }
    // Writes a picture to look at when ZELTO_SCREENSHOT_DIR is set; without it this is just a
    // flush.
    static void grabTo(QWidget* widget, const QString& name) {
        flush();
        if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
            widget->grab().toImage().save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") + QLatin1Char('/') + name + ".png");
    }
    QString toast() const { return window->toastLayer()->currentText(); }

    // Declared first, so it is built before the other members and before SetUp works out any date,
    // and it is undone last.
    ScopedTimeZone _tz{"Asia/Shanghai"};
    ScSaveSelector selector;
    ScSharer sharer;
};

TEST_F(ShareCardPageTest, DataAndThemeChangeTheCard) {
    ShareCardPage* page = openPage();
    ASSERT_NE(page->card(), nullptr);
    const YearCardConfig& config = page->card()->config();
    EXPECT_EQ(config.getItems().first().value, QStringLiteral("1858.30"));
    EXPECT_EQ(config.getType().title, QStringLiteral("Wealthy Year"));
    EXPECT_DOUBLE_EQ(config.maxSpend, 1800);
    EXPECT_DOUBLE_EQ(config.minSpend, 22.8);
    // The date and the day count stand apart from the words in both languages.
    EXPECT_EQ(page->card()->registrationLine(),
              QStringLiteral("Since 2023-03-01, I've been using Zelto for %1 days!").arg(config.dayCount));
    // Nothing is flushed between the load and the check, so the line has to follow the language at
    // once.
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    EXPECT_EQ(page->card()->registrationLine(),
              QStringLiteral("从 2023-03-01 开始，我已经使用Zelto %1 天啦！").arg(config.dayCount));
    S::load(AppLocale(QStringLiteral("en")));
    for (const QSize size : {QSize(1200, 700), QSize(420, 800)}) {
        window->resize(size);
        // Both looks of a theme are pictured before Theme moves on, so a size gives 5 x 2 = 10
        // pictures. The fifth press wraps round to the first theme, which is where the next size
        // starts.
        for (int t = 0; t < 5; ++t) {
            for (bool dark : {false, true}) {
                setDark(dark);
                grabTo(window.get(), QStringLiteral("share_card_%1_%2_%3").arg(size.width()).arg(page->card()->theme().name,
                                                                                        dark ? "dark" : "light"));
            }
            QTest::mouseClick(page->button(QStringLiteral("ShareCardTheme")), Qt::LeftButton);
        }
        EXPECT_EQ(page->card()->theme().name, QStringLiteral("darkblue")) << "five presses come back";
    }
    setDark(false);
    // Data goes between two sets of figures: the first press puts the largest category first, the
    // second brings back the total spend.
    QTest::mouseClick(page->button(QStringLiteral("ShareCardData")), Qt::LeftButton);
    EXPECT_EQ(page->card()->config().getItems().first().label, S::current().share_card_max_category());
    QTest::mouseClick(page->button(QStringLiteral("ShareCardData")), Qt::LeftButton);
    EXPECT_EQ(page->card()->config().getItems().first().label, S::current().total_spend());
}

// The avatar shows the user's picture once the picture cache has it; the
// initial stands in until then.
TEST_F(ShareCardPageTest, AvatarShowsTheUsersPictureOnceLoaded) {
    const QString url = QStringLiteral("http://pictures.test/avatar/mia.png");
    QImage face(96, 96, QImage::Format_ARGB32);
    face.fill(QColor(20, 170, 60));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(face.save(&buffer, "PNG"));
    ASSERT_TRUE(NetworkImageCache::instance().putFile(url, png));
    User user = *AccountManager::instance().user();
    user.avatar = url;
    ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
    ShareCardPage* page = openPage();
    ASSERT_NE(page->card(), nullptr);
    // Looks at every second pixel both ways, a quarter of them, and counts exact matches, so
    // blended edges do not count. More than 50 hits stand for about 200 pixels of the picture.
    const auto greenPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (QColor(image.pixel(x, y)) == QColor(20, 170, 60)) ++count;
        return count;
    };
    // The picture may arrive after the card is first drawn, so the card is grabbed anew on each
    // try for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return greenPixels(page->card()->grab().toImage()) > 50; }, 5000));
}

TEST_F(ShareCardPageTest, SaveWritesAPngThatDecodes) {
    ShareCardPage* page = openPage();
    QTemporaryDir dir;
    // Cancelled: nothing happens, silently.
    selector.answer = std::nullopt;
    QTest::mouseClick(page->button(QStringLiteral("ShareCardSave")), Qt::LeftButton);
    waitIdle(page);
    EXPECT_EQ(selector.offered, QStringLiteral("Zelto-ShareCard-2024.png"));
    EXPECT_TRUE(toast().isEmpty());

    // The folder deeper does not exist yet, so the save has to make it.
    const QString path = dir.filePath(QStringLiteral("deeper/Zelto-ShareCard-2024.png"));
    selector.answer = path;
    QTest::mouseClick(page->button(QStringLiteral("ShareCardSave")), Qt::LeftButton);
    waitIdle(page);
    EXPECT_FALSE(page->busy());
    const QImage saved(path, "PNG");
    ASSERT_FALSE(saved.isNull());
    // The picture is in device pixels: a 300 x 500 card at a ratio of 2 saves as 600 x 1000.
    EXPECT_EQ(saved.size(), page->card()->size() * page->card()->devicePixelRatioF());
    EXPECT_EQ(toast(), S::current().share_card_save_success_pc());

    // A place that cannot be written gives the failure and frees the page.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // The blocker is a plain file, so file/card.png has no folder to be in and the write fails
    // whatever rights the tests run with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    selector.answer = dir.filePath(QStringLiteral("file/card.png"));
    QTest::mouseClick(page->button(QStringLiteral("ShareCardSave")), Qt::LeftButton);
    waitIdle(page);
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(toast(), S::current().share_card_image_failed());
}

TEST_F(ShareCardPageTest, ShareHandsThePictureOver) {
    ShareCardPage* page = openPage();
    QTest::mouseClick(page->button(QStringLiteral("ShareCardShare")), Qt::LeftButton);
    waitIdle(page);
    EXPECT_EQ(sharer.mime, QStringLiteral("image/png"));
    EXPECT_TRUE(sharer.path.endsWith(QStringLiteral("/Zelto-ShareCard-2024.png")));
    EXPECT_FALSE(sharer.size.isEmpty());
    // The file must outlast the share call, since the sharer is given a path to read from.
    EXPECT_TRUE(QFileInfo(sharer.path).exists());
    sharer.available = false;
    QTest::mouseClick(page->button(QStringLiteral("ShareCardShare")), Qt::LeftButton);
    waitIdle(page);
    EXPECT_EQ(toast(), S::current().common_share_failed());
    EXPECT_FALSE(page->busy());
}

TEST_F(ShareCardPageTest, ACardThatCannotBeMadeSaysSoAndCanBeClosed) {
    // Without a user there is no one to make the card for. This must come before openPage(), as
    // the page is built there.
    AccountManager::resetForTests();
    ShareCardPage* page = openPage();
    EXPECT_EQ(page->card(), nullptr);
    auto* error = page->findChild<QLabel*>(QStringLiteral("ShareCardError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    grabTo(window.get(), QStringLiteral("share_card_error"));
    QTest::keyClick(page, Qt::Key_Escape);
    flush();
    EXPECT_EQ(nav()->pageCount(), 1);
}

TEST_F(ShareCardPageTest, EntryShowsForTheYearAndOpensTheCard) {
    auto* entry = new ShareCardEntryWidget;
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->addWidget(entry);
    column->addStretch();
    nav()->push(host);
    flush();
    // Year -1 hides the entry even with valid params; the year handed in decides, not the one
    // inside params.
    entry->setParams(-1, params());
    EXPECT_FALSE(entry->isVisible());
    entry->setParams(2024, params());
    flush();
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->text(), QStringLiteral("🎉 2024 ") + S::current().share_card_year_entry());
    grabTo(host, QStringLiteral("share_card_entry"));
    // A click on its text, as a user gives it.
    clickInWindow(entry);
    flush();
    EXPECT_NE(qobject_cast<ShareCardPage*>(nav()->currentPage()), nullptr);
}

}  // namespace
