// Every page, sheet and dialog of the program opened in the English
// interface, against zelto-server: none of them shows a Chinese character
// (user data here is English; the language list names the languages in
// their own scripts). The texts are taken from what the page really draws,
// through a paint device that records every piece of text, and from the
// tooltips of its visible controls. The four pages that the Chinese
// interface writes in Chinese of its own show those texts in Chinese.
#include <climits>

#include <QDir>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextItem>

#include "bean/asset.h"
#include "bean/bill.h"
#include "book/book_manager.h"
#include "core/functions/toast_sink.h"
#include "core/locale/language_manager.h"
#include "database/bill_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/bill_fixtures.h"
#include "support/recording_toasts.h"
#include "ui/account/account_info_page.h"
#include "ui/account/login_page.h"
#include "ui/account/loginrecord/login_record_manage_page.h"
#include "ui/account/register_verify_page.h"
#include "ui/account/set_pwd_page.h"
#include "ui/asset/credit/graceperiod/grace_period_list_page.h"
#include "ui/asset/debtloan/append/append_debt_page.h"
#include "ui/asset/debtloan/home/debt_loan_home_page.h"
#include "ui/asset/debtloan/pay/pay_debt_page.h"
#include "ui/asset/debtloan/submit/submit_loan_page.h"
#include "ui/asset/detail/abs_asset_detail_page.h"
#include "ui/asset/detail/asset_info_sheet.h"
#include "ui/asset/diff/asset_diff_page.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/hide_asset_list_page.h"
#include "ui/assetrecord/balancesheet/debtratio/debt_ratio_sheet.h"
#include "ui/auth/local_auth_error_sheet.h"
#include "ui/auth/security_protect_option_sheet.h"
#include "ui/baoxiao/bx_manage_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/billflag/bill_flag_dialog.h"
#include "ui/book/detail/book_detail_page.h"
#include "ui/book/join/join_book_page.h"
#include "ui/book/submit/book_submit_page.h"
#include "ui/card/submit/card_submit_page.h"
#include "ui/category/manage/cate_sort_page.h"
#include "ui/category/manage/category_submit_page.h"
#include "ui/currency/choose_currency_list_sheet.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/settings/proxy_settings_page.h"
#include "ui/settings/settings_page.h"
#include "ui/tags/sort/tag_sort_pages.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/upgrade_info_dialog.h"
#include "utils/platform_utils.h"

namespace {

// A paint device that keeps the text of everything drawn on it.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts.append(item.text()); }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

class TextRecordingDevice final : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : _size(size) {}
    ~TextRecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &_engine; }
    QStringList texts() const { return _engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        case PdmWidthMM: return _size.width() * 254 / 960;
        case PdmHeightMM: return _size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize _size;
    mutable TextRecordingEngine _engine;
};

// What the window shows: every drawn text and the tooltips of the visible
// controls.
QStringList shownTexts(QWidget* window) {
    TextRecordingDevice device(window->size());
    window->render(&device);
    QStringList texts = device.texts();
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && !w->toolTip().isEmpty()) texts.append(w->toolTip());
    return texts;
}

const QRegularExpression& cjk() {
    static const QRegularExpression re(QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return re;
}

// The texts that may stand in Chinese in any interface.
bool isLanguageName(const QString& text) {
    for (const LanguageChoice& choice : languageChoices())
        if (text.contains(choice.name)) return true;
    return false;
}

struct PageEntry {
    const char* name;
    std::function<void(QWidget* context)> open;
};

class EnglishPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("en")));
        BookManager::instance().init();
        ASSERT_TRUE(BookManager::instance().currentBook().has_value());
        ToastSink::install(&toasts);
        saveData();
        // The pages open above a plain first page, as they open above the home.
        auto* first = new QWidget;
        first->setObjectName(QStringLiteral("FirstPage"));
        nav()->setHomePage(first);
        flush();
    }
    void TearDown() override {
        closeAll();
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
        LanguageManager::resetForTests();
        zelto::intl::resetForTests();
    }

    static void saveData() {
        const qint64 book = BookManager::instance().getCurrentBookId();
        QList<Bill> bills{fixtures::bill(1, Bill::kTypeSpend, 12.5, fixtures::localTime(2025, 6, 14, 9)),
                          fixtures::bill(2, Bill::kTypeIncome, 3200, fixtures::localTime(2025, 6, 10, 18)),
                          fixtures::bill(3, Bill::kTypeSpend, 1234.56, fixtures::localTime(2025, 6, 2, 12))};
        BillDao::List rows;
        for (Bill b : bills) {
            b.userid = QStringLiteral("u1");
            b.bookId = book;
            b.remark = QStringLiteral("Lunch with Sam");
            b.status = Bill::kStatusSynced;
            rows.append(std::make_shared<Bill>(b));
        }
        BillDao().saveAll(rows);
    }

    static Asset asset(int type, int stype, const QString& name) {
        Asset a;
        a.assetId = 900 + stype;
        a.userid = QStringLiteral("u1");
        a.name = name;
        a.type = type;
        a.stype = stype;
        a.money = type == Asset::kTypeDebtLoan ? -500 : 1200;
        a.createtime = 1700000000;
        return a;
    }

    void settle() {
        for (int round = 0; round < 8; ++round) {
            flush();
            delays.advance(300);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        }
        flush();
    }

    void closeAll() {
        if (!window) return;
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        while (nav()->pageCount() > 1 && nav()->pop()) flush();
        flush();
    }

    // Opens each entry in turn on top of the home and checks what shows.
    void walk(const QList<PageEntry>& entries) {
        const bool save = qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR");
        const QString dir = qEnvironmentVariable("ZELTO_SCREENSHOT_DIR");
        for (const PageEntry& entry : entries) {
            SCOPED_TRACE(entry.name);
            entry.open(window.get());
            settle();
            const QStringList texts = shownTexts(window.get());
            EXPECT_FALSE(texts.isEmpty());
            for (const QString& text : texts) {
                if (isLanguageName(text)) continue;
                EXPECT_FALSE(cjk().match(text).hasMatch()) << "shows \"" << text.toStdString() << "\"";
            }
            if (save) window->grab().save(dir + QStringLiteral("/en_page_%1.png").arg(QLatin1String(entry.name)));
            closeAll();
        }
        for (const QString& toast : toasts.texts) EXPECT_FALSE(cjk().match(toast).hasMatch()) << toast.toStdString();
    }

    static QList<PageEntry> registry() {
        const Asset wallet = asset(Asset::kTypeMoney, 11, QStringLiteral("Wallet"));
        Asset card = asset(Asset::kTypeCredit, 21, QStringLiteral("Travel Card"));
        card.creditInfo = CreditInfo{};
        const Asset debt = asset(Asset::kTypeDebtLoan, 51, QStringLiteral("Loan from Sam"));
        const auto book = [] { return *BookManager::instance().currentBook(); };
        return {
            {"home", [](QWidget* c) { gotoPage(c, app_pages::makeHomePage()); }},
            {"bill_entry", [](QWidget* c) { app_pages::openSubmitBill(c); }},
            {"bill_entry_income", [](QWidget* c) { app_pages::openSubmitBill(c, 1); }},
            {"statistics", [](QWidget* c) { app_pages::openBillStat(c); }},
            {"calendar", [](QWidget* c) { app_pages::openCalendar(c); }},
            {"budget", [](QWidget* c) { app_pages::openBudget(c); }},
            {"search", [](QWidget* c) { app_pages::openSearch(c); }},
            {"import", [](QWidget* c) { app_pages::openImport(c); }},
            {"export", [](QWidget* c) { app_pages::openExport(c); }},
            {"labs", [](QWidget* c) { app_pages::openLab(c); }},
            {"clear_book", [](QWidget* c) { app_pages::openClearBook(c); }},
            {"settings", [](QWidget* c) { app_pages::openSetting(c); }},
            {"cross_platform", [](QWidget* c) { app_pages::openCrossPlatform(c); }},
            {"unsynced_bills", [](QWidget* c) { app_pages::openUnSyncBills(c); }},
            {"currencies", [](QWidget* c) { app_pages::openCurrency(c); }},
            {"book_list", [](QWidget* c) { app_pages::openBookList(c); }},
            {"installments", [](QWidget* c) { app_pages::openRepeat(c, 0); }},
            {"repeat_tasks", [](QWidget* c) { app_pages::openRepeat(c, 1); }},
            {"cards", [](QWidget* c) { app_pages::openCardManage(c); }},
            {"tags", [](QWidget* c) { app_pages::openTagManage(c); }},
            {"help", [](QWidget* c) { app_pages::openGuideHome(c); }},
            {"user_log", [](QWidget* c) { app_pages::openUserLog(c); }},
            {"category_manage", [](QWidget* c) { app_pages::openCategoryManage(c, -1, 0); }},
            {"category_editor", [](QWidget* c) { CategorySubmitPage::start(c, -1, 0); }},
            {"category_sort", [](QWidget* c) { CateSortPage::start(c, -1, 0); }},
            {"confirm_dialog",
             [](QWidget*) {
                 platform_utils::DialogReactOptions options;
                 options.message = S::current().delete_bill_msg();
                 static_cast<void>(platform_utils::showDialogReact(std::move(options)));
             }},
            {"language_dialog", [](QWidget* c) { showLanguageDialog(c); }},
            {"change_log", [](QWidget* c) { UpgradeInfoDialog::show(c); }},
            {"bill_flags", [](QWidget* c) { BillFlagDialog::show(c, 0, 0, [](bool, int) {}); }},
            {"login", [](QWidget* c) { gotoPage(c, new LoginPage); }},
            {"register_verify", [](QWidget* c) { gotoPage(c, new RegisterVerifyPage(0)); }},
            {"set_password", [](QWidget* c) { gotoPage(c, new SetPwdPage(0, QStringLiteral("ann@example.com"), QStringLiteral("1234"))); }},
            {"account_info", [](QWidget* c) { gotoPage(c, new AccountInfoPage); }},
            {"login_records", [](QWidget* c) { LoginRecordManagePage::start(c); }},
            {"proxy", [](QWidget* c) { ProxySettingsPage::show(c); }},
            {"app_lock_help", [](QWidget* c) { LocalAuthErrorSheet::open(c); }},
            {"security_options", [](QWidget* c) { SecurityProtectOptionSheet::open(c, [] {}); }},
            {"assets", [](QWidget* c) { gotoPage(c, new AssetListPage); }},
            {"hidden_assets", [](QWidget* c) { HideAssetListPage::start(c); }},
            {"grace_periods", [](QWidget* c) { GracePeriodListPage::show(c); }},
            {"asset_detail", [wallet](QWidget* c) { gotoPage(c, new CommonAssetDetailPage(wallet)); }},
            {"credit_detail", [card](QWidget* c) { gotoPage(c, new CreditAssetDetailPage(card)); }},
            {"debt_detail", [debt](QWidget* c) { gotoPage(c, new DebtAssetDetailPage(debt)); }},
            {"asset_info", [wallet](QWidget* c) { AssetInfoSheet::show(c, wallet, {}); }},
            {"asset_difference", [](QWidget* c) { AssetDiffPage::show(c, [](std::optional<AssetDiffParams>) {}, 1500, 1200); }},
            {"debt_new", [](QWidget* c) { SubmitLoanPage::show(c, 51); }},
            {"debt_pay", [debt](QWidget* c) { PayDebtPage::show(c, debt); }},
            {"debt_append", [debt](QWidget* c) { AppendDebtPage::show(c, debt); }},
            {"debts", [](QWidget* c) { gotoPage(c, new DebtLoanHomePage(51, 0)); }},
            {"debt_ratio", [](QWidget* c) { DebtRatioSheet::show(c); }},
            {"installment_list", [](QWidget* c) { InstallmentListPage::open(c); }},
            {"installment_new", [](QWidget* c) { InstallmentSubmitPage::open(c); }},
            {"repeat_task_new", [](QWidget* c) { RepeatTaskSubmitPage::open(c, std::nullopt); }},
            {"saving_plans", [](QWidget* c) { SavingPlanHomePage::open(c); }},
            {"card_new", [](QWidget* c) { CardSubmitPage::show(c, std::nullopt); }},
            {"reimbursement", [](QWidget* c) { gotoPage(c, new BxManagePage); }},
            {"book_new", [](QWidget* c) { BookSubmitPage::show(c); }},
            {"book_detail", [book](QWidget* c) { BookDetailPage::show(c, book()); }},
            {"book_join", [](QWidget* c) { JoinBookPage::start(c); }},
            {"tag_group_sort", [](QWidget* c) { TagGroupSortPage::open(c); }},
            {"currency_choose", [](QWidget* c) { ChooseCurrencyListSheet::show(c, S::current().currency_manage_title(), {}); }},
        };
    }

    RecordingToastSink toasts;
};

TEST_F(EnglishPagesTest, NoPageShowsChineseInTheEnglishInterface) {
    walk(registry());
}

// The category editor, the confirm dialog, the keypad and the home
// calendar in the Chinese interface show the Chinese texts the pages are
// written with; with ZELTO_SCREENSHOT_DIR set, both languages are saved.
TEST_F(EnglishPagesTest, TheWrittenChineseTextsInBothLanguages) {
    struct Shot {
        const char* name;
        std::function<void(QWidget*)> open;
        QString chinese;
    };
    const QList<Shot> shots{
        {"category_editor", [](QWidget* c) { CategorySubmitPage::start(c, -1, 0); }, QString::fromUtf8("分类名称")},
        {"confirm_dialog",
         [](QWidget*) {
             platform_utils::DialogReactOptions options;
             options.message = S::current().delete_bill_msg();
             static_cast<void>(platform_utils::showDialogReact(std::move(options)));
         },
         QString::fromUtf8("取消")},
        {"keypad", [](QWidget* c) { app_pages::openSubmitBill(c); }, QString::fromUtf8("再记")},
        {"home_calendar", [](QWidget* c) { gotoPage(c, app_pages::makeHomePage()); }, QString::fromUtf8("周一")},
    };
    const bool save = qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR");
    const QString dir = qEnvironmentVariable("ZELTO_SCREENSHOT_DIR");
    for (const char* language : {"en", "zh_CN"}) {
        const AppLocale locale = QLatin1String(language) == QLatin1String("en")
                                     ? AppLocale(QStringLiteral("en"))
                                     : AppLocale(QStringLiteral("zh"), QStringLiteral("CN"));
        LanguageManager::setCurrentLocale(locale);
        S::load(locale);
        for (const Shot& shot : shots) {
            SCOPED_TRACE(std::string(language) + " " + shot.name);
            shot.open(window.get());
            settle();
            const QString all = shownTexts(window.get()).join(QLatin1Char('\n'));
            if (QLatin1String(language) == QLatin1String("zh_CN")) {
                EXPECT_TRUE(all.contains(shot.chinese));
            }
            else EXPECT_FALSE(cjk().match(all).hasMatch());
            if (save) window->grab().save(dir + QStringLiteral("/%1_%2.png").arg(QLatin1String(shot.name), QLatin1String(language)));
            closeAll();
        }
    }
}

}  // namespace
