// The display mode changed in the month dialog is saved in the current book
// (the local row and "book/config" on zelto-server) once a period is chosen.
#include <QPushButton>

#include "account/account_fixture.h"
#include "core/network/abs_request.h"
#include "database/book_dao.h"
#include "support/qt_printers.h"
#include "support/test_server.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/month_picker_range_layout.h"
#include "ui/widget/option_item.h"
#include "ui/widget/picker_fixture.h"
#include "ui/widget/zt_month_picker.h"
#include "ui/widget/zt_year_month_picker.h"
#include "ui/widget/zt_year_picker.h"

namespace {

using Json = nlohmann::ordered_json;

class MonthRangeSaveTest : public PickerFixture {
protected:
    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetAccounts();
        KV::init();
        AbsRequest::setAccountHooks({[] { return AccountManager::instance().token(); }, [] {}});
        PickerFixture::SetUp();
        User user;
        user.id = QStringLiteral("u1");
        user.platform = User::kPlatformEmail;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("tok")));
        AccountManager::instance().afterLogin();
    }
    void TearDown() override {
        PickerFixture::TearDown();
        MonthPickerRangeLayout::setBookEditorOpener({});
        AbsRequest::setAccountHooks({});
        resetAccounts();
        qunsetenv("ZELTO_API_HOST");
    }

    static void resetAccounts() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        ServerHostConfig::resetForTests();
        DBProvider::db().close();
        KV::resetForTests();
    }

    void useBook(const std::optional<QString>& range) {
        Book book(42, QStringLiteral("u1"));
        book.name = QStringLiteral("Trip");
        if (range) book.config = BookConfig(range);
        BookDao().insertOrReplace(book);
        if (BookManager::instance().getCurrentBookId() == book.bookId) ASSERT_TRUE(BookManager::instance().updateCurrentBook(book));
        else ASSERT_TRUE(BookManager::instance().switchBook(book, false));
    }

    ZTYearMonthPicker* open(const DateFilter& filter, std::optional<DateFilter>* chosen) {
        showMonthPicker(window.get(), filter, [chosen](const DateFilter& f) { *chosen = f; }, std::nullopt, true);
        flush();
        return topRoute() ? topRoute()->findChild<ZTYearMonthPicker*>() : nullptr;
    }

    // The "book/config" requests the server has seen, waiting up to 5 s for
    // `count` of them.
    static QList<Json> configRequests(int count) {
        QList<Json> found;
        QElapsedTimer waited;
        waited.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            found.clear();
            for (const Json& request : _server->requests()) {
                const std::string path = request.value("path", std::string());
                if (path.size() >= 11 && path.compare(path.size() - 11, 11, "book/config") == 0) found.append(request);
            }
        } while (found.size() < count && waited.elapsed() < 5000);
        return found;
    }

    static std::optional<QString> storedRange() {
        const BookDao::Ptr row = BookDao().findByUserAndId(42, QStringLiteral("u1"));
        return row && row->config ? row->config->range : std::nullopt;
    }

    TestHome _home;
    static inline std::unique_ptr<TestServer> _server;
};

TEST_F(MonthRangeSaveTest, AnnualToAllTimeIsSavedOnTheChoice) {
    useBook(QStringLiteral("y"));
    std::optional<DateFilter> chosen;
    ZTYearMonthPicker* dialog = open(DateFilter::newYearFilter(2025), &chosen);
    ASSERT_NE(dialog, nullptr);
    MonthPickerRangeLayout* rows = dialog->rangeLayout();
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->modeRow()->isVisibleTo(rows));
    EXPECT_FALSE(rows->monthStartRow()->isVisibleTo(rows));
    rows->modeRow()->tap();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::all);
    // Nothing is saved before a period is chosen.
    EXPECT_EQ(storedRange(), QStringLiteral("y"));
    dialog->allTimeButton()->click();
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(chosen, DateFilter());
    EXPECT_EQ(storedRange(), QStringLiteral("all"));
    EXPECT_EQ(BookManager::instance().currentBook()->config->range, QStringLiteral("all"));
    const QList<Json> sent = configRequests(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["form"].value("did", std::string()), "42");
    EXPECT_EQ(sent[0]["form"].value("uid", std::string()), "u1");
    EXPECT_EQ(Json::parse(sent[0]["form"].value("v", std::string("null"))), Json({{"range", "all"}}));
}

TEST_F(MonthRangeSaveTest, AFullCycleSavesNothingAndACustomStartIsDropped) {
    useBook(QStringLiteral("y"));
    std::optional<DateFilter> chosen;
    ZTYearMonthPicker* dialog = open(DateFilter::newYearFilter(2025), &chosen);
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 3; ++i) dialog->rangeLayout()->modeRow()->tap();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::year);
    dialog->yearPicker()->tapYear(2024);
    flush();
    EXPECT_EQ(chosen, DateFilter::newYearFilter(2024));
    EXPECT_EQ(storedRange(), QStringLiteral("y"));

    // Months starting on the 15th: the start row shows 15; Annual drops it.
    useBook(QStringLiteral("m15"));
    dialog = open(DateFilter::create(2025, 6), &chosen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->rangeLayout()->monthStartRow()->isVisibleTo(dialog->rangeLayout()));
    EXPECT_EQ(dialog->rangeLayout()->monthStartRow()->findChildren<QLabel*>().last()->text(), QStringLiteral("15"));
    dialog->rangeLayout()->modeRow()->tap();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::year);
    dialog->yearPicker()->tapYear(2025);
    flush();
    EXPECT_EQ(storedRange(), QStringLiteral("y"));
    EXPECT_EQ(BookManager::instance().currentBook()->config->monthStartDay, 1);
    // Only this second choice reached the server.
    const QList<Json> sent = configRequests(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(Json::parse(sent[0]["form"].value("v", std::string("null"))), Json({{"range", "y"}}));
}

TEST_F(MonthRangeSaveTest, MonthlyOpensOnTheCurrentYearAndTheStartRowOpensTheEditor) {
    useBook(QStringLiteral("all"));
    std::optional<DateFilter> chosen;
    ZTYearMonthPicker* dialog = open(DateFilter(), &chosen);
    ASSERT_NE(dialog, nullptr);
    dialog->rangeLayout()->modeRow()->tap();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::month);
    EXPECT_EQ(dialog->curDateFilter(), DateFilter::create(2025));
    ASSERT_NE(dialog->monthPicker(), nullptr);
    EXPECT_EQ(dialog->monthPicker()->highlightedYear(), 2025);
    std::optional<qint64> edited;
    MonthPickerRangeLayout::setBookEditorOpener([&](QWidget*, const Book& book) { edited = book.bookId; });
    dialog->rangeLayout()->monthStartRow()->tap();
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(edited, 42);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(storedRange(), QStringLiteral("all"));
}

TEST_F(MonthRangeSaveTest, RendersWithTheModeRows) {
    useBook(QStringLiteral("m15"));
    renderLooks(QStringLiteral("month_dialog_rows"),
                [&] { showMonthPicker(window.get(), DateFilter::create(2025, 6), {}, std::nullopt, true); },
                [&] { topRoute()->close(); });
}

}  // namespace
