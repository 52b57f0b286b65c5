// Every page, sheet and dialog of the program opened in the English
// interface, against zelto-server: none of them shows a Chinese character
// (user data here is English; the language list names the languages in
// their own scripts). The texts are taken from what the page really draws,
// through a paint device that records every piece of text, and from the
// tooltips of its visible controls. The four pages that the Chinese
// interface writes in Chinese of its own show those texts in Chinese.
#include <algorithm>
#include <climits>

#include <QDir>
#include <QNetworkReply>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "bean/asset.h"
#include "bean/bill.h"
#include "book/book_manager.h"
#include "core/functions/toast_sink.h"
#include "core/locale/language_manager.h"
#include "database/bill_dao.h"
#include "generated/intl/messages_all.h"
#include "home/home_page_initer.h"
#include "home/home_switch_providers.h"
#include "home/left_side_entries.h"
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
#include "ui/bill/abs_bill_chip.h"
#include "ui/bill/choose_category_page.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/bill/submit_bill_tab_widget.h"
#include "ui/bill/widget/entry_fields.h"
#include "ui/assetrecord/assetline/asset_line_page.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/savingplan/submit/base_saving_plan_submit_page.h"
#include "asset/asset_pickers_presenter_impl.h"
#include "ui/baoxiao/boxiao_finish_sheet.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/refund/refund_submit_page.h"
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/widget/saving_plan_list_model.h"
#include "ui/statistics/category/single_stat_page.h"
#include "account/account_manager.h"
#include "bean/deposit_rule.h"
#include "bean/saving_plan.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/saving_plan_api.h"
#include "database/asset_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"
#include "support/shown_characters.h"
#include "ui/account/account_info_page.h"
#include "ui/base/toast_layer.h"
#include "ui/asset/debtloan/debt_form_rows.h"
#include "ui/widget/option_item.h"
#include "utils/package_utils.h"
#include "ui/widget/zt_app_bar.h"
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

    // The accounts the asset pages open with.
    struct Accounts {
        Asset wallet;
        Asset card;
        Asset debt;
    };
    static Accounts englishAccounts() {
        Accounts accounts{asset(Asset::kTypeMoney, 11, QStringLiteral("Wallet")),
                          asset(Asset::kTypeCredit, 21, QStringLiteral("Travel Card")),
                          asset(Asset::kTypeDebtLoan, 51, QStringLiteral("Loan from Sam"))};
        accounts.card.creditInfo = CreditInfo{};
        return accounts;
    }

    static QList<PageEntry> registry(const Accounts& accounts = englishAccounts()) {
        const Asset& wallet = accounts.wallet;
        const Asset& card = accounts.card;
        const Asset& debt = accounts.debt;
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
            {"asset_new", [](QWidget* c) { SubmitAssetCommonWidget::show(c, listedAssetType(Asset::kTypeMoney, 11)); }},
            {"saving_plan_new", [](QWidget* c) { BaseSavingPlanSubmitPage::open(c, SavingsMode::fixedAmount); }},
        };
    }

    // The asset type the asset list's add hands to the editor: one of the
    // types its type sheet lists, the stored ones or the server's when those
    // are stale (of another language).
    static AssetType listedAssetType(int type, int stype) {
        QList<AssetTypeGroup> groups = AssetTypePresenterImpl::loadFromDB();
        if (AssetTypePresenterImpl::needRefresh(groups))
            if (auto fetched = QCoro::waitFor(AssetTypePresenterImpl::loadFromAPI())) groups = *fetched;
        for (const AssetTypeGroup& group : std::as_const(groups))
            for (const AssetType& listed : group.types)
                if (listed.type == type && listed.stype == stype) return listed;
        ADD_FAILURE() << "no asset type " << type << "/" << stype << " listed";
        return {};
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

// Toasts shown in the window's own bubble; keeps what each bubble showed.
class BubbleToasts final : public ToastSink {
public:
    void attach(QWidget* window) {
        _layer = new ToastLayer(window);
        _layer->setAnimated(false);
        _layer->setGeometry(window->rect());
    }
    void show(const ToastRequest& request) override {
        if (!_layer) return;
        _layer->show(request);
        if (QLabel* bubble = _layer->currentToast()) shown.append(shownCharacters(bubble->text(), bubble->textFormat()));
    }
    QStringList shown;

private:
    QPointer<ToastLayer> _layer;
};

// The same pages with names, remarks, nicknames, tags and a server message
// that hold markup: wherever a page shows one of them, it shows its
// characters, never what Qt would make of them as rich text. Checked on
// every visible label (by its text format), every tooltip (as Qt reads
// one), and every piece of text the window paints.
class MarkupPagesTest : public EnglishPagesTest {
protected:
    // A text as a person may type it, and a word of it that tells where it
    // shows.
    struct Markup {
        const char* text;
        const char* marker;
    };
    static constexpr Markup kWallet{"<h1>Cash & Cashbox</h1>", "Cashbox"};
    static constexpr Markup kCard{"<font color=red>Voyager</font>", "Voyager"};
    static constexpr Markup kDebt{"<img src=x>Samloan", "Samloan"};
    static constexpr Markup kBank{"<s>Northbank</s>", "Northbank"};
    static constexpr Markup kAssetRemark{"<b>Safe & Keepsafe</b> drawer", "Keepsafe"};
    static constexpr Markup kRemark{"<u>Lunchbox</u> with Sam", "Lunchbox"};
    static constexpr Markup kCategory{"<h2>Food & Groceria</h2>", "Groceria"};
    static constexpr Markup kTag{"<i>Fun & Tagalong</i>", "Tagalong"};
    static constexpr Markup kTagGroup{"<h3>Groupie</h3>", "Groupie"};
    static constexpr Markup kBook{"<h1>Homebook</h1>", "Homebook"};
    static constexpr Markup kNick{"<font color=red>A & Nicko</font>", "Nicko"};
    static constexpr Markup kPlan{"<h1>Bikefund</h1>", "Bikefund"};
    static constexpr Markup kServer{"<h1>Serverbusy</h1><img src=x>", "Serverbusy"};
    static constexpr Markup kAll[] = {kWallet, kCard, kDebt, kBank, kAssetRemark, kRemark, kCategory,
                                      kTag, kTagGroup, kBook, kNick, kPlan, kServer};

    static QString text(const Markup& m) { return QString::fromUtf8(m.text); }
    static QString marker(const Markup& m) { return QString::fromUtf8(m.marker); }

    struct Entry {
        PageEntry page;
        // Markers the page must show, so that the check above has met them.
        QList<Markup> shows;
        // Runs once the page has settled (a choice made on it, a dialog of it).
        std::function<void()> then;
    };

    void SetUp() override {
        EnglishPagesTest::SetUp();
        if (HasFatalFailure()) return;
        saveMarkupData();
        _bubbles.attach(window.get());
        ToastSink::install(&_bubbles);
    }
    void TearDown() override {
        ToastSink::install(nullptr);
        EnglishPagesTest::TearDown();
    }

    // The records of the user, with markup in every name a person types.
    void saveMarkupData() {
        const QString user = QStringLiteral("u1");
        const qint64 bookId = BookManager::instance().getCurrentBookId();
        Book book = *BookManager::instance().currentBook();
        book.name = text(kBook);
        book.members = QList<BookMember>{BookMember(bookId, text(kNick), QStringLiteral("u2"))};
        BookDao().update(book);
        ASSERT_TRUE(BookManager::instance().updateCurrentBook(book));

        User me = *AccountManager::instance().user();
        me.name = text(kNick);
        ASSERT_TRUE(AccountManager::instance().updateInfo(me, false));

        // The accounts, stored on the server and kept locally as a refresh leaves them.
        Asset wallet(user);
        wallet.assetId = -1;
        wallet.name = text(kWallet);
        wallet.type = Asset::kTypeMoney;
        wallet.stype = Asset::kSTypeBank;
        wallet.money = 1200;
        wallet.remark = text(kAssetRemark);
        wallet.extra.emplace();
        wallet.extra->bank = text(kBank);
        Asset card(user);
        card.assetId = -1;
        card.name = text(kCard);
        card.type = Asset::kTypeCredit;
        card.stype = Asset::kSTypeCreditBank;
        card.money = -300;
        CreditInfo credit;
        credit.statedate = 5;
        credit.payDate = QStringLiteral("25");
        credit.limit = 20000;
        card.creditInfo = credit;
        Asset debt(user);
        debt.assetId = -1;
        debt.name = text(kDebt);
        debt.type = Asset::kTypeDebtLoan;
        debt.stype = Asset::kSTypeDebt;
        debt.money = -300;
        LoanInfo loan;
        loan.money = -500;
        loan.totalpay = 200;
        loan.startdate = QStringLiteral("2025-01-10");
        debt.loanInfo = loan;
        for (const Asset& a : {wallet, card, debt})
            ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(user, a, std::nullopt, std::nullopt)).isSuccess());
        QList<Asset> stored;
        const APIResult common = QCoro::waitFor(AssetAPI().list(user, 0));
        const APIResult loans = QCoro::waitFor(AssetAPI().listLoan(user, Asset::kSTypeDebt, 0));
        for (const APIResult* reply : {&common, &loans})
            if (const auto* list = reply->dataAs<QList<Asset>>()) stored += *list;
        for (const Asset& a : stored) {
            AssetDao().update(a);
            if (a.name == wallet.name) _accounts.wallet = a;
            if (a.name == card.name) _accounts.card = a;
            if (a.name == debt.name) _accounts.debt = a;
        }
        ASSERT_GT(_accounts.wallet.assetId, 0);
        ASSERT_GT(_accounts.card.assetId, 0);
        ASSERT_GT(_accounts.debt.assetId, 0);

        _category = Category(text(kCategory), 0);
        _category.id = 7001;
        _category.userid = user;
        _category.bookId = bookId;
        _category.icon = QStringLiteral("cate_food.png");
        CategoryDao().insertOrReplace(_category);

        _group.id = QStringLiteral("g1");
        _group.name = text(kTagGroup);
        _group.userid = user;
        _group.bookId = bookId;
        _tag.id = QStringLiteral("t1");
        _tag.groupid = _group.id;
        _tag.name = text(kTag);
        _tag.userid = user;
        _tag.bookId = bookId;
        TagGroup withTags = _group;
        withTags.tags = QList<Tag>{_tag};
        TagDao().saveAllTags({std::make_shared<TagGroup>(withTags)});

        // A spending with all of them, a reimbursable one, on the wallet.
        BillDao::List rows;
        for (Bill b : {fixtures::bill(11, Bill::kTypeSpend, 42, fixtures::localTime(2025, 6, 13, 12), _accounts.wallet.assetId),
                       fixtures::bill(12, Bill::kTypeBaoxiao, 18, fixtures::localTime(2025, 6, 12, 12), _accounts.wallet.assetId)}) {
            b.bookId = bookId;
            b.cateid = *_category.id;
            b.category = _category;
            b.remark = text(kRemark);
            b.status = Bill::kStatusSynced;
            b.setTagList({_tag});
            rows.append(std::make_shared<Bill>(b));
        }
        _spend = *rows.first();
        BillDao().saveAll(rows);

        SavingPlan plan;
        plan.name = text(kPlan);
        plan.mode = SavingsMode::custom;
        const qint64 start = fixtures::localTime(2025, 1, 1, 9);
        plan.rule = std::make_shared<CustomDepositRule>(3000, start, start + 200 * 86400);
        plan.currency = QStringLiteral("CNY");
        const APIResult made = QCoro::waitFor(SavingPlanAPI().submit(user, plan));
        ASSERT_TRUE(made.dataAs<SavingPlan>());
        _plan = *made.dataAs<SavingPlan>();
    }

    // Where the window shows a marker, it shows the markup around it as
    // the characters it is; `seen` collects the markers met.
    static void expectShownAsText(const QString& where, const QString& shown, QSet<QString>* seen) {
        for (const Markup& m : kAll) {
            const QString word = marker(m);
            if (!shown.contains(word)) continue;
            seen->insert(word);
            // The markup up to the marker: an elided text still holds it.
            const QString typed = text(m).left(text(m).indexOf(word) + word.size());
            EXPECT_TRUE(shown.contains(typed))
                << where.toStdString() << " reads \"" << text(m).toStdString() << "\" as markup: it shows \""
                << shown.toStdString() << "\"";
        }
    }

    static QString describe(const QWidget* w) {
        return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->objectName());
    }

    // Every visible label, tooltip and painted text of the window and of
    // the windows above it, with where it shows; and the toasts shown.
    void visitShown(const std::function<void(const QString& where, const QString& shown)>& visit) {
        QList<QWidget*> tops{window.get()};
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible() && !top->inherits("QTipLabel")) tops.append(top);
        for (QWidget* top : tops) {
            for (QLabel* label : top->findChildren<QLabel*>())
                if (label->isVisible())
                    visit(QStringLiteral("label ") + describe(label) + QStringLiteral(" (format %1)").arg(int(label->textFormat())),
                          shownCharacters(label->text(), label->textFormat()));
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->isVisible() && !w->toolTip().isEmpty())
                    visit(QStringLiteral("tooltip of ") + describe(w), shownCharacters(w->toolTip()));
            TextRecordingDevice device(top->size());
            top->render(&device);
            for (const QString& painted : device.texts()) visit(QStringLiteral("painted text"), painted);
        }
        for (const QString& toast : _bubbles.shown) visit(QStringLiteral("toast"), toast);
    }

    // Whether the window shows every marker of the list (a loaded machine
    // may answer the pages' requests late).
    bool showsAll(const QList<Markup>& markups) {
        QString all;
        visitShown([&all](const QString&, const QString& shown) { all += shown + QLatin1Char('\n'); });
        return std::all_of(markups.begin(), markups.end(), [&all](const Markup& m) { return all.contains(marker(m)); });
    }

    void walkMarkup(const QList<Entry>& entries) {
        const bool save = qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR");
        const QString dir = qEnvironmentVariable("ZELTO_SCREENSHOT_DIR");
        for (const Entry& entry : entries) {
            SCOPED_TRACE(entry.page.name);
            entry.page.open(window.get());
            settle();
            if (entry.then) {
                entry.then();
                settle();
            }
            if (!entry.shows.isEmpty()) waitFor([&] { return showsAll(entry.shows); });
            QSet<QString> seen;
            visitShown([&seen](const QString& where, const QString& shown) { expectShownAsText(where, shown, &seen); });
            _bubbles.shown.clear();
            for (const Markup& m : entry.shows) EXPECT_TRUE(seen.contains(marker(m))) << "shows no " << m.marker;
            if (save) window->grab().save(dir + QStringLiteral("/markup_%1.png").arg(QLatin1String(entry.page.name)));
            closeAll();
        }
    }

    template <typename T>
    T* shown() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }

    BubbleToasts _bubbles;
    Accounts _accounts;
    Category _category;
    Tag _tag;
    TagGroup _group;
    Bill _spend;
    SavingPlan _plan;
};

TEST_F(MarkupPagesTest, NoPageReadsANameRemarkOrMessageAsMarkup) {
    // The pages of the English walk, with the markup records.
    const QHash<QString, QList<Markup>> walkShows{
        {QStringLiteral("home"), {kRemark, kCategory, kTag, kBook}},
        {QStringLiteral("bill_entry"), {kWallet, kCategory, kBook}},
        {QStringLiteral("search"), {kRemark, kTag}},
        {QStringLiteral("tags"), {kTag, kTagGroup}},
        {QStringLiteral("account_info"), {kNick}},
        {QStringLiteral("assets"), {kWallet, kCard}},
        {QStringLiteral("grace_periods"), {kCard}},
        {QStringLiteral("asset_detail"), {kWallet, kRemark, kTag}},
        {QStringLiteral("credit_detail"), {kCard}},
        {QStringLiteral("debt_detail"), {kDebt}},
        {QStringLiteral("asset_info"), {kBank, kAssetRemark}},
        {QStringLiteral("debt_new"), {kWallet}},
        {QStringLiteral("debt_pay"), {kDebt, kWallet}},
        {QStringLiteral("debt_append"), {kDebt, kWallet}},
        {QStringLiteral("debts"), {kDebt}},
        {QStringLiteral("reimbursement"), {kRemark}},
        {QStringLiteral("tag_group_sort"), {kTagGroup}},
        {QStringLiteral("saving_plans"), {kPlan}},
    };
    // The profile shows once its page has finished loading.
    // The debt forms show the account once one is chosen.
    const auto chooseDebtAccount = [this] {
        if (auto* rows = shown<DebtFormRows>()) rows->setAccount(_accounts.wallet);
    };
    const QHash<QString, std::function<void()>> walkThen{
        {QStringLiteral("account_info"),
         [this] { EXPECT_TRUE(waitFor([this] { return shown<AccountInfoPage>() && shown<AccountInfoPage>()->loaded(); })); }},
        {QStringLiteral("saving_plans"),
         [this] { EXPECT_TRUE(waitFor([this] { return shown<SavingPlanHomePage>() && shown<SavingPlanHomePage>()->model()->rowCount() > 0; })); }},
        {QStringLiteral("debt_new"), chooseDebtAccount},
        {QStringLiteral("debt_pay"), chooseDebtAccount},
        {QStringLiteral("debt_append"), chooseDebtAccount},
    };
    QList<Entry> entries;
    for (const PageEntry& page : registry(_accounts))
        entries.append({page, walkShows.value(QLatin1String(page.name)), walkThen.value(QLatin1String(page.name))});

    const Asset wallet = _accounts.wallet;
    const Category category = _category;
    const Tag tag = _tag;
    const TagGroup group = _group;
    const Bill spend = _spend;
    const SavingPlan plan = _plan;
    const BookMember member(BookManager::instance().getCurrentBookId(), text(kNick), QStringLiteral("u2"));
    entries += QList<Entry>{
        {{"stat_category", [category](QWidget* c) { SingleStatPage::start(c, category); }}, {kCategory, kRemark}, {}},
        {{"stat_member", [member](QWidget* c) { SingleStatPage::startBookMember(c, member); }}, {kNick}, {}},
        {{"stat_asset", [wallet](QWidget* c) { SingleStatPage::startAsset(c, wallet); }}, {kWallet}, {}},
        {{"stat_tag", [tag](QWidget* c) { SingleStatPage::startTag(c, tag); }}, {kTag}, {}},
        {{"stat_tag_group", [group](QWidget* c) { SingleStatPage::startTagGroup(c, group); }}, {kTagGroup}, {}},
        {{"asset_editor", [wallet](QWidget* c) { SubmitAssetCommonWidget::show(c, std::nullopt, std::nullopt, wallet); }},
         {kWallet},
         {}},
        // The balance difference's category row, with a category of the book
        // chosen (a theme change draws the rows again).
        {{"asset_difference_category",
          [](QWidget* c) { AssetDiffPage::show(c, [](std::optional<AssetDiffParams>) {}, 1200, 1500); }},
         {kCategory},
         [this] {
             if (auto* page = shown<AssetDiffPage>()) {
                 page->presenter().setCategory(_category, BookManager::instance().currentBook());
                 setDark(true);
                 setDark(false);
             }
         }},
        {{"asset_line", [wallet](QWidget* c) { AssetLinePage::start(c, wallet); }}, {kWallet}, {}},
        {{"refund", [spend](QWidget* c) { RefundSubmitPage::newRefund(c, spend); }},
         {kWallet, kRemark},
         [this] {
             if (auto* page = shown<RefundSubmitPage>()) page->_onChangeAsset(_accounts.wallet);
         }},
        {{"reimbursement_finish",
          [wallet](QWidget* c) {
              openSheet(c, [wallet](QWidget*) {
                  auto* form = new BoxiaoFinishSheet(true);
                  form->setAsset(wallet);
                  return form;
              });
          }},
         {kWallet},
         {}},
        {{"saving_plan_detail", [plan](QWidget* c) { SavingPlanDetailPage::open(c, plan); }}, {kPlan}, {}},
        {{"deposit", [plan](QWidget* c) { SavingPlanDepositPage::open(c, plan, std::nullopt); }},
         {kWallet},
         [this] {
             if (auto* page = shown<SavingPlanDepositPage>()) {
                 page->billInfo()->_switchAddBill();
                 page->billInfo()->chooseAsset(true, _accounts.wallet);
             }
         }},
        // A server message in the toast bubble.
        {{"server_message",
          [](QWidget* c) {
              ASSERT_TRUE(_server->script({{"path", "asset/list"}, {"times", 1}, {"ec", 500}, {"em", kServer.text}}));
              gotoPage(c, new AssetListPage);
          }},
         {kServer},
         {}},
        {{"category_options", [](QWidget* c) { CategoryManagePage::start(c, BookManager::instance().getCurrentBookId(), 0); }},
         {kCategory},
         [this] {
             if (auto* page = shown<CategoryManagePage>()) page->tab(0)->showParentOptions(_category);
         }},
    };
    walkMarkup(entries);
}

// Pictures of three pages with markup in their names, in both widths and
// both themes, saved under ZELTO_SCREENSHOT_DIR to be looked at.
TEST_F(MarkupPagesTest, PicturesOfPagesWithMarkupNames) {
    if (!qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR")) GTEST_SKIP() << "pictures only";
    const Asset wallet = _accounts.wallet;
    const Category category = _category;
    renderLooks(QStringLiteral("markup_stat_asset"), [&] { SingleStatPage::startAsset(window.get(), wallet); settle(); },
                [&] { closeAll(); });
    renderLooks(QStringLiteral("markup_asset_info"), [&] { AssetInfoSheet::show(window.get(), wallet, {}); settle(); },
                [&] { closeAll(); });
    renderLooks(QStringLiteral("markup_asset_detail"),
                [&] { gotoPage(window.get(), new CommonAssetDetailPage(wallet)); settle(); }, [&] { closeAll(); });
    renderLooks(QStringLiteral("markup_stat_category"), [&] { SingleStatPage::start(window.get(), category); settle(); },
                [&] { closeAll(); });
}

}  // namespace

namespace {

// A switch of the interface language as the program makes it: the catalog
// is loaded, the faces of the language follow (the window's theme), then
// the built widgets are told.
class LanguageSwitchFixture : public EnglishPagesTest {
protected:
    void SetUp() override {
        EnglishPagesTest::SetUp();
        QObject::connect(&language, &LanguageApplier::catalogLoaded, &language, [this] {
            if (applier) applier->followLanguage();
        });
    }
    void speak(int choice) {
        chooseLanguage(languageChoices().at(choice));
        settleAll();
    }
    // Settles until no request to the server is still open: what a page
    // shows is compared once its answers are in, however slow the machine.
    void settleAll() {
        QElapsedTimer waited;
        waited.start();
        do settle();
        while (requestsOpen() && waited.elapsed() < kWaitMs);
        settle();
    }
    static bool requestsOpen() {
        if (!SharedHttpClient::exists()) return false;
        for (const QNetworkReply* reply : SharedHttpClient::client()->findChildren<QNetworkReply*>())
            if (!reply->isFinished()) return true;
        return false;
    }
    static QStringList sorted(QStringList texts) {
        texts.sort();
        return texts;
    }
    // What a page shows after a switch is what it shows built afresh.
    static void expectSame(const QStringList& switched, const QStringList& fresh) {
        if (switched == fresh) return;
        QStringList onlySwitched;
        QStringList onlyFresh;
        for (const QString& text : switched)
            if (!fresh.contains(text)) onlySwitched << text;
        for (const QString& text : fresh)
            if (!switched.contains(text)) onlyFresh << text;
        ADD_FAILURE() << "after the switch: " << onlySwitched.join(QStringLiteral(" | ")).toStdString()
                      << "\nbuilt afresh: " << onlyFresh.join(QStringLiteral(" | ")).toStdString();
    }
    // The language dialog's rows.
    static constexpr int kChinese = 0;
    static constexpr int kTaiwan = 1;
    static constexpr int kHongKong = 2;
    static constexpr int kEnglish = 3;
    LanguageApplier language;
};

}  // namespace

namespace {

// Switching from Chinese to English (and back) while pages stand built: what
// the window shows afterwards is all in the new language, on the desktop
// home (the page beside the column, the assets page kept while another entry
// shows, the settings where the choice is made) and on the phone home under
// the pushed settings page; a page built before the switch with texts of
// the catalog in its labels, buttons and switches speaks the new language.
class LanguageSwitchPagesTest : public LanguageSwitchFixture {
protected:
    // The drawn texts that are Chinese, apart from the language names.
    QStringList chineseShown() const {
        QStringList found;
        for (const QString& text : shownTexts(window.get()))
            if (!isLanguageName(text) && cjk().match(text).hasMatch()) found << text;
        return found;
    }
};

TEST_F(LanguageSwitchPagesTest, BuiltPagesTakeTheNewLanguage) {
    const bool save = qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR");
    const QString dir = qEnvironmentVariable("ZELTO_SCREENSHOT_DIR");
    const auto look = [&](const char* name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(chineseShown(), QStringList());
        if (!save) return;
        window->grab().save(dir + QStringLiteral("/language_switch_%1_light.png").arg(QLatin1String(name)));
        setDark(true);
        settle();
        window->grab().save(dir + QStringLiteral("/language_switch_%1_dark.png").arg(QLatin1String(name)));
        setDark(false);
        settle();
    };
    // The desktop home: assets, then the settings, where English is chosen.
    speak(kChinese);
    openWindow(QSize(1280, 800));
    resetHomeProvidersForTests();
    nav()->setHomePage(app_pages::makeHomePage());
    settle();
    // The first start's change log stands over the home; it goes first.
    closeAll();
    leftSideIndexProvider().set(left_side::kAssets);
    settle();
    leftSideIndexProvider().set(left_side::kSettings);
    settle();
    ASSERT_FALSE(chineseShown().isEmpty()) << "built in Chinese";
    speak(kEnglish);
    look("desktop_settings");
    leftSideIndexProvider().set(left_side::kAssets);
    settle();
    look("desktop_assets");
    leftSideIndexProvider().set(left_side::kBills);
    settle();
    look("desktop_bills");

    // The phone home under the settings page.
    speak(kChinese);
    openWindow(QSize(420, 800));
    resetHomeProvidersForTests();
    nav()->setHomePage(app_pages::makeHomePage());
    settle();
    app_pages::openSetting(window.get());
    settle();
    speak(kEnglish);
    look("phone_settings");
    nav()->pop();
    settle();
    look("phone_home");

    // A page of its own built in Chinese above the home: its labels and its
    // switch of kinds.
    for (const char* name : {"reimbursement"}) {
        SCOPED_TRACE(name);
        speak(kChinese);
        for (const PageEntry& entry : registry())
            if (QLatin1String(entry.name) == QLatin1String(name)) entry.open(window.get());
        settle();
        ASSERT_FALSE(chineseShown().isEmpty()) << "built in Chinese";
        speak(kEnglish);
        look(name);
        closeAll();
    }
}

}  // namespace


namespace {

// Every page, sheet and dialog built in one language and then switched to
// another shows what the same page built afresh in the new language shows:
// the same drawn texts and tooltips, none of the old language's left over,
// in Chinese to English and back.
class LanguageSwitchEachPageTest : public LanguageSwitchFixture {
protected:
    void switchEveryPage(int from, int to) {
        for (const PageEntry& entry : registry()) {
            SCOPED_TRACE(entry.name);
            speak(from);
            firstStartOfBuild();
            entry.open(window.get());
            settleAll();
            speak(to);
            const QStringList switched = sorted(shownTexts(window.get()));
            closeAll();
            firstStartOfBuild();
            entry.open(window.get());
            settleAll();
            const QStringList fresh = sorted(shownTexts(window.get()));
            closeAll();
            expectSame(switched, fresh);
        }
    }
    // Both builds of a page are the first start of this build, so the home
    // shows this build's change log each time.
    static void firstStartOfBuild() {
        KV::saveSysBool(home_page_initer::kShowUpgradeLogPrefix + QString::fromLatin1(PackageUtils::kBuildNumber), false);
    }
};

TEST_F(LanguageSwitchEachPageTest, ChineseToEnglish) { switchEveryPage(kChinese, kEnglish); }

// The editors a person can have open under a language switch (their
// multi-currency guide opens the settings on top of them) keep what was
// typed, and what they compose from it and from the server's lists speaks
// the new language.
TEST_F(LanguageSwitchEachPageTest, EditorsKeepWhatWasTypedAcrossASwitch) {
    struct Typed {
        QLineEdit* field;
        QString text;
    };
    struct Case {
        const char* page;
        // The fields to type into, with what goes in each.
        std::function<QList<Typed>(QWidget* window)> fields;
        // The composed texts the editor shows, and the same built now.
        std::function<QStringList(QWidget* window)> shown;
        std::function<QStringList(QWidget* window)> expected;
    };
    const auto assetEditor = [](QWidget* w) { return w->findChild<SubmitAssetCommonWidget*>(); };
    const auto planEditor = [](QWidget* w) { return w->findChild<BaseSavingPlanSubmitPage*>(); };
    const QList<Case> cases{
        {"asset_new",
         [assetEditor](QWidget* w) -> QList<Typed> {
             SubmitAssetCommonWidget* page = assetEditor(w);
             return {{page->nameItem()->lineEdit(), QStringLiteral("Travel money")},
                     {page->balanceItem()->lineEdit(), QStringLiteral("1234.5")}};
         },
         [assetEditor](QWidget* w) {
             SubmitAssetCommonWidget* page = assetEditor(w);
             return QStringList{page->findChild<ZTAppBar*>()->titleLabel()->text(),
                                page->findChild<QLabel*>(QStringLiteral("SubmitAssetTypeName"))->text()};
         },
         [assetEditor](QWidget* w) {
             SubmitAssetCommonWidget* page = assetEditor(w);
             return QStringList{page->presenter()._getTitle(), page->presenter().typeDisplayName()};
         }},
        {"saving_plan_12_months",
         [planEditor](QWidget* w) -> QList<Typed> {
             BaseSavingPlanSubmitPage* page = planEditor(w);
             return {{page->nameField(), QStringLiteral("New bike")},
                     {page->amountRows().first()->lineEdit(), QStringLiteral("250")}};
         },
         [planEditor](QWidget* w) { return QStringList{planEditor(w)->previewLabel()->text()}; },
         [planEditor](QWidget* w) { return QStringList{planEditor(w)->state().getAmountHint()}; }},
    };
    const QHash<QString, std::function<void(QWidget*)>> open{
        {QStringLiteral("asset_new"),
         [](QWidget* c) { SubmitAssetCommonWidget::show(c, listedAssetType(Asset::kTypeMoney, 11)); }},
        {QStringLiteral("saving_plan_12_months"),
         [](QWidget* c) { BaseSavingPlanSubmitPage::open(c, SavingsMode::fixedAmount12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        speak(kChinese);
        open.value(QLatin1String(c.page))(window.get());
        settleAll();
        const QList<Typed> fields = c.fields(window.get());
        for (const Typed& typed : fields) {
            ASSERT_NE(typed.field, nullptr);
            typed.field->setFocus();
            typed.field->clear();
            QTest::keyClicks(typed.field, typed.text);
            ASSERT_EQ(typed.field->text(), typed.text);
        }
        ASSERT_TRUE(cjk().match(c.shown(window.get()).join(QLatin1Char(' '))).hasMatch()) << "composed in Chinese";
        speak(kEnglish);
        for (const Typed& typed : fields) EXPECT_EQ(typed.field->text(), typed.text);
        // The server's list in the new language may answer a moment later.
        EXPECT_TRUE(waitFor([&] {
            const QStringList shown = c.shown(window.get());
            return shown == c.expected(window.get()) && !cjk().match(shown.join(QLatin1Char(' '))).hasMatch();
        })) << c.shown(window.get()).join(QStringLiteral(" | ")).toStdString();
        closeAll();
    }
}

TEST_F(LanguageSwitchEachPageTest, EnglishToChinese) { switchEveryPage(kEnglish, kChinese); }

// The traditional Chinese of Taiwan from simplified Chinese, that of Hong
// Kong from English (their catalogs lack keys the English one gives).
TEST_F(LanguageSwitchEachPageTest, ToTraditionalChinese) {
    switchEveryPage(kChinese, kTaiwan);
    switchEveryPage(kEnglish, kHongKong);
}

// What the person did on the bill entry stands across a switch: the tab
// chosen, the category tapped, the amount and the remark typed; the tabs
// and chips speak the new language and the chips are not cut.
TEST_F(LanguageSwitchEachPageTest, TheBillEntryKeepsWhatWasTypedAcrossASwitch) {
    for (const auto& [from, to] : {std::pair{kChinese, kEnglish}, std::pair{kEnglish, kChinese}}) {
        SCOPED_TRACE(from);
        speak(from);
        app_pages::openSubmitBill(window.get());
        settleAll();
        auto* page = qobject_cast<SubmitBillPage*>(nav()->currentPage());
        ASSERT_NE(page, nullptr);
        QTest::keyClick(page, Qt::Key_PageDown);
        ChooseCategoryPage* income = page->categoryPage(1);
        ASSERT_NE(income, nullptr);
        settleAll();
        ASSERT_GE(income->presenter().tree().size(), 2);
        const Category tapped = income->presenter().tree().at(1);
        ASSERT_TRUE(income->findChild<ChooseCategoryGridView*>()->tapCategory(*tapped.id));
        for (const char c : {'4', '2', '.', '5'}) QTest::keyClick(page, c);
        page->remarkInput()->setFocus();
        QTest::keyClicks(page->remarkInput(), QStringLiteral("Lunch with Sam"));
        flush();

        speak(to);
        EXPECT_EQ(page->tabs()->currentIndex(), 1);
        EXPECT_EQ(page->pages()->currentIndex(), 1);
        EXPECT_EQ(page->moneyLabel()->text(), QStringLiteral("42.5"));
        EXPECT_EQ(page->remarkInput()->text(), QStringLiteral("Lunch with Sam"));
        const std::optional<Category> chosen = income->presenter().choice();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->id, tapped.id);
        const QStringList shown = shownTexts(window.get());
        const S& s = S::current();
        for (const QString& title : {s.spend(), s.income(), s.tranfser()}) EXPECT_TRUE(shown.contains(title)) << title.toStdString();
        for (const char* name : {"asset", "book", "coupon"}) {
            AbsBillChip* chip = page->chip(QLatin1String(name));
            ASSERT_NE(chip, nullptr);
            if (chip->isVisible()) EXPECT_TRUE(shown.contains(chip->label())) << name << " " << chip->label().toStdString();
        }
        closeAll();
    }
}

}  // namespace

namespace {

// The home in one language, switched to the other, shows what the home built
// afresh in that language shows: on the desktop with each entry of the
// column beside it, and on the phone under the settings page pushed over it
// (where a phone switches the language), in Chinese to English and back.
class LanguageSwitchHomeTest : public LanguageSwitchFixture {
protected:
    void buildHome(QSize size) {
        openWindow(size);
        resetHomeProvidersForTests();
        nav()->setHomePage(app_pages::makeHomePage());
        settleAll();
        // The first start's change log stands over the home; it goes first.
        closeAll();
    }
};

TEST_F(LanguageSwitchHomeTest, TheDesktopColumnsPagesAndThePhoneHomeFollowBothWays) {
    using namespace left_side;
    const QStringList keys{kBills, kStats, kAssets, kBaoxiao, kBudgets, kSearch, kCards, kInstallRepeat, kSavingPlan, kSettings};
    for (const auto& [from, to] : {std::pair{kChinese, kEnglish}, std::pair{kEnglish, kChinese}}) {
        SCOPED_TRACE(to == kEnglish ? "Chinese to English" : "English to Chinese");
        for (const QString& key : keys) {
            SCOPED_TRACE(key.toStdString());
            speak(from);
            buildHome(QSize(1280, 800));
            leftSideIndexProvider().set(key);
            settleAll();
            speak(to);
            const QStringList switched = sorted(shownTexts(window.get()));
            buildHome(QSize(1280, 800));
            leftSideIndexProvider().set(key);
            settleAll();
            expectSame(switched, sorted(shownTexts(window.get())));
        }
        SCOPED_TRACE("phone");
        speak(from);
        buildHome(QSize(420, 800));
        app_pages::openSetting(window.get());
        settleAll();
        speak(to);
        const QStringList settings = sorted(shownTexts(window.get()));
        nav()->pop();
        settleAll();
        const QStringList home = sorted(shownTexts(window.get()));
        buildHome(QSize(420, 800));
        expectSame(home, sorted(shownTexts(window.get())));
        app_pages::openSetting(window.get());
        settleAll();
        expectSame(settings, sorted(shownTexts(window.get())));
    }
}

}  // namespace
