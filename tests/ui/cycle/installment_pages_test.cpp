// The installment list and a plan's detail page in a window against
// zelto-server: the cards, the sort menu, the keyboard, settings and
// deletion, and their pictures in the four looks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "core/network/api/installment_api.h"
#include "core/network/parser/installment_submit_bean.h"
#include "cycle/installment/installment_reply_store.h"
#include "database/installment_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/test_signing.h"
#include "ui/base/overlay_route.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/list/installment_item_widget.h"
#include "ui/cycle/installment/list/installment_list_model.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/installment/prepay/installment_pre_pay_preview_page.h"
#include "ui/cycle/installment/prepay/installment_pre_pay_submit_page.h"
#include "ui/cycle/installment/submit/installment_plan_bills_sheet.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_page2.h"
#include "ui/cycle/installment/submit/installment_submit_steps.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_dialog_react.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include <QLineEdit>
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_simple_dialog.h"
#include "utils/date_utils.h"

namespace {

// The date and hour are read as local time, because QDateTime gets no time zone here; the same
// arguments give other seconds in another zone.
qint64 instPageSecs(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

// Each test gets a window, a server and fake delays from the base class, plus one credit card on
// the server. The helpers build on each other: serverPlans fills `first`, prepayAssets fills
// `cash`, and openPrePay needs both to have run. Time stands at 15 June 2025, and the expected
// period counts and dates follow from that day.
class InstallmentPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be checked
        // here before the server is used.
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        // Server and client must agree on the present, because the tests expect fixed counts of
        // due periods, such as 3 for a plan begun on 10 April.
        _server->call("POST", QStringLiteral("__control/clock"), QByteArray::fromStdString(Json{{"ms", _nowMs}}.dump()));
        // Plans refer to their card only by id, so asset 71 has to be there before serverPlans
        // submits any.
        ASSERT_EQ(post("asset/submit", {{"uid", "u1"}, {"v", R"({"id":71,"name":"Visa Card","type":2,"stype":21,"money":0})"}})["ec"], 200);
    }
    void TearDown() override {
        // The sink is a member of this fixture and is destroyed with it, so the installed pointer
        // must be cleared first.
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }
    // Sends a signed form request as the app would and returns the reply as JSON. A body that is
    // not JSON gives a discarded value, since parsing is told not to throw.
    static Json post(const char* path, const std::vector<std::pair<QString, QString>>& fields) {
        QByteArray body;
        for (const auto& [key, value] : fields) {
            if (!body.isEmpty()) body += '&';
            // Both halves are percent-encoded, because the values are JSON text and a bare & or =
            // in them would split the form field.
            body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        // The signature takes the first two segments, "asset" and "submit" for "asset/submit", so
        // the path must hold at least one slash.
        const QStringList parts = QString::fromLatin1(path).split(QLatin1Char('/'));
        const auto reply = _server->call("POST", QString::fromLatin1(path), body,
                                         test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8()));
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }
    // Plans on the server; the first, started in April, has its bills stored here.
    void serverPlans(int count = 4) {
        // On 15 June 2025 the rows are in different states: the phone is running, the laptop
        // starts on the last day of a month, the sofa has not begun and the bike is finished. The
        // order counts too: callers take the first `count` rows, and the last one submitted heads
        // the list sorted by creation date.
        const struct {
            const char* name;
            qint64 start;
            int periods;
            double principal;
            double fee;
            int incount;
        } rows[] = {{"iPhone 15", instPageSecs(2025, 4, 10, 9), 12, 6999, 360, 1},
                    {"Laptop", instPageSecs(2025, 1, 31, 9), 6, 8000, 0, 1},
                    {"Sofa", instPageSecs(2025, 7, 1, 9), 3, 2400, 60, 0},
                    {"Bike", instPageSecs(2024, 1, 5, 9), 3, 900, 0, 1}};
        // A count above 4 still gives four plans, as the table has no more rows.
        for (int i = 0; i < count && i < 4; ++i) {
            Installment plan = Installment::newInstance();
            plan.name = QString::fromLatin1(rows[i].name);
            plan.userid = QStringLiteral("u1");
            plan.assetid = 71;
            plan.startInSec = rows[i].start;
            plan.totalCount = rows[i].periods;
            plan.totalMoney = rows[i].principal;
            plan.totalFee = rows[i].fee;
            plan.inCount = rows[i].incount;
            // Each submit is awaited before the next is sent, which fixes the creation order the
            // sort test relies on.
            const APIResult made = QCoro::waitFor(InstallmentAPI().submit(QStringLiteral("u1"), plan));
            // ASSERT returns without a value, so this function has to stay void; the plan goes
            // back to the tests through `first`.
            ASSERT_TRUE(made.isSuccess());
            const InstallmentSubmitBean* bean = made.dataAs<InstallmentSubmitBean>();
            ASSERT_TRUE(bean && bean->install);
            if (i == 0) {
                ASSERT_TRUE(installment_reply_store::store(*bean));
                // The copy comes from the server's reply, not from `plan`, so it carries what the
                // server filled in. Until this has run, `first` is an empty plan.
                first = *bean->install;
            }
        }
    }
    // Finds the frontmost visible widget of type T, or null if there is none; the tests also use
    // the null to see that a page has closed.
    template <typename T>
    T* top() const {
        T* found = nullptr;
        // Qt lists children in stacking order among siblings, so the last visible match is the one
        // on top. Pages that are hidden but not yet deleted are passed over.
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) found = w;
        return found;
    }
    // Opens the list page and returns once its model holds `plans` plans. It uses EXPECT because
    // it returns a value, so callers must check the pointer for null themselves.
    InstallmentListPage* openList(int plans) {
        InstallmentListPage::open(window.get());
        flush();
        InstallmentListPage* page = top<InstallmentListPage>();
        EXPECT_TRUE(page);
        // The page does not load until its start delay has passed. The delays are faked, so
        // without this step the wait below would see no plans.
        delays.advance(InstallmentListPage::kStartDelayMs);
        EXPECT_TRUE(waitFor([page, plans] { return page && page->model()->plans().size() == plans; }));
        flush();
        return page;
    }
    // Empties the window. Widget pointers taken before this call must not be used after it; fetch
    // them again with top().
    void closeAll() {
        while (topRoute()) topRoute()->close();
        // pop() returning false also ends the loop, so a page that will not close cannot keep it
        // running for ever.
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }

    // The card here too, and a cash account on both sides, for prepayment.
    void prepayAssets() {
        ASSERT_EQ(post("asset/submit", {{"uid", "u1"}, {"v", R"({"id":72,"name":"Cash","type":1,"stype":11,"money":9000})"}})["ec"], 200);
        Asset card(QStringLiteral("u1"));
        // The ids must match the server's assets, since the plan names its card by id 71 alone.
        card.assetId = 71;
        card.name = QStringLiteral("Visa Card");
        card.type = Asset::kTypeCredit;
        ASSERT_TRUE(AssetDao().insertOrReplace(card));
        // Kept as a member because the tests hand it to the form later as the paying account.
        cash = Asset(QStringLiteral("u1"));
        cash.assetId = 72;
        cash.name = QStringLiteral("Cash");
        ASSERT_TRUE(AssetDao().insertOrReplace(cash));
    }
    // Opens the detail page for `first` and the prepayment form above it, and leaves both open.
    // Needs serverPlans and prepayAssets to have run; returns null if either page fails to appear.
    InstallmentPrePaySubmitPage* openPrePay() {
        InstallmentDetailPage::open(window.get(), first);
        flush();
        detail = top<InstallmentDetailPage>();
        EXPECT_TRUE(detail);
        if (!detail) return nullptr;
        detail->openPrePay();
        flush();
        auto* form = top<InstallmentPrePaySubmitPage>();
        EXPECT_TRUE(form);
        if (form) {
            // The card is looked up after the form has opened, so its label must not be read
            // before this wait ends.
            EXPECT_TRUE(waitFor([form] { return form->presenter().installmentAsset().has_value(); }));
        }
        flush();
        return form;
    }
    // With no toast yet the index is -1, for which value() gives an empty string instead of
    // failing.
    QString lastToast() const { return toasts.texts.value(toasts.texts.size() - 1); }

    RecordingToastSink toasts;
    Installment first;
    Asset cash;
    // Becomes null by itself when the page is deleted, so a test can compare it after pages have
    // closed.
    QPointer<InstallmentDetailPage> detail;
};

TEST_F(InstallmentPagesTest, ListShowsCardsSortsAndOpensAPlanByKeyboard) {
    serverPlans();
    InstallmentListPage* page = openList(4);
    ASSERT_TRUE(page);
    // Newest first, the tips last; four plans bring the sort button.
    EXPECT_EQ(page->model()->rowCount(), 5);
    // The bike has the oldest start date but was submitted last, so its first place shows that the
    // list sorts by creation.
    EXPECT_EQ(page->model()->plans().first().name, QStringLiteral("Bike"));
    EXPECT_TRUE(page->sortButton()->isVisible());
    EXPECT_TRUE(page->addButton()->isVisible());
    const Installment* phone = nullptr;
    for (const Installment& plan : page->model()->plans())
        if (plan.name == QStringLiteral("iPhone 15")) phone = &plan;
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->count, 3);  // April, May, June
    EXPECT_EQ(InstallmentItemWidget::countText(*phone), QStringLiteral("3/12"));
    // Three periods have run since 10 April, so the fourth falls three months after the start, on
    // 10 July.
    EXPECT_EQ(InstallmentItemWidget::nextLine(*phone, now()), QStringLiteral("Next Execution Date 2025-07-10"));
    // serverPlans sends just the asset id; the name has to be filled in from the asset made in
    // SetUp.
    EXPECT_EQ(phone->data->asset, QStringLiteral("Visa Card"));
    for (const Installment& plan : page->model()->plans()) {
        if (plan.name == QStringLiteral("Sofa")) {
            EXPECT_EQ(InstallmentItemWidget::noteText(plan), QStringLiteral("Not Included in Credit Card Debt"));
        }
        if (plan.name == QStringLiteral("Bike")) {
            // The bike's three periods ended in 2024, so it has status -1 and no next date to
            // show.
            EXPECT_EQ(plan.status, -1);
            EXPECT_FALSE(InstallmentItemWidget::nextLine(plan, now()));
            EXPECT_EQ(InstallmentItemWidget::statusText(plan.status), QStringLiteral("Completed"));
        }
    }

    // The sort menu: choosing "Start Date" keeps descending, again flips it.
    page->showSortMenu();
    flush();
    auto* dialog = top<ZTSimpleDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->options().size(), 7);  // six types and cancel
    EXPECT_TRUE(dialog->options()[0]->selected());
    EXPECT_EQ(dialog->options()[0]->text(), QStringLiteral("Creation Date ↓"));
    dialog->options()[1]->tap();
    flush();
    // The menu position is not the type number: the second option stands for type 4.
    EXPECT_EQ(page->presenter()->sortFilter().type, 4);
    EXPECT_FALSE(page->presenter()->sortFilter().asc);
    // The sofa starts on 1 July 2025, the latest of the four start dates.
    EXPECT_EQ(page->model()->plans().first().name, QStringLiteral("Sofa"));
    page->showSortMenu();
    flush();
    // The dialog is looked up again because the menu was opened anew; the pointer from the first
    // menu is not reused.
    top<ZTSimpleDialog>()->options()[1]->tap();
    flush();
    EXPECT_TRUE(page->presenter()->sortFilter().asc);
    EXPECT_EQ(page->model()->plans().first().name, QStringLiteral("Bike"));

    // Enter on the current card opens its detail page.
    page->listView()->setFocus();
    // Return acts on the current index, so a row has to be made current first. Row 0 is the bike
    // after the ascending sort.
    page->listView()->setCurrentIndex(page->model()->index(0, 0));
    QTest::keyClick(page->listView(), Qt::Key_Return);
    flush();
    auto* detail = top<InstallmentDetailPage>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->presenter().plan().name, QStringLiteral("Bike"));
    EXPECT_EQ(detail->statusLabel()->text(), QStringLiteral("Congratulations, your installment bill is completed!"));
    EXPECT_EQ(detail->countLabel()->text(), QStringLiteral("3/3"));
}

TEST_F(InstallmentPagesTest, FewPlansHaveNoSortButton) {
    serverPlans(3);
    InstallmentListPage* page = openList(3);
    ASSERT_TRUE(page);
    // Three plans are too few and the four in the test above are enough, so together the two tests
    // pin the limit.
    EXPECT_FALSE(page->sortButton()->isVisible());
    // Embedded in another page it has no bar of its own and reports updates.
    int updates = 0;
    // Built directly rather than through open(), so the test sizes, shows and deletes it itself.
    auto* embedded = new InstallmentListPage(window.get(), [&updates] { ++updates; });
    embedded->resize(400, 600);
    embedded->show();
    // Empty until its start delay has passed.
    flush();
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(embedded->listView()->isVisible());
    delays.advance(InstallmentListPage::kStartDelayMs);
    // It has a model of its own; the plans already loaded by the first page do not count here.
    ASSERT_TRUE(waitFor([embedded] { return embedded->model()->plans().size() == 3; }));
    EXPECT_GE(updates, 1);
    EXPECT_FALSE(embedded->findChild<QWidget*>(QStringLiteral("InstallmentListRefresh")));
    // The number of callbacks per load is not fixed by the test; it only asks that a refresh
    // brings at least one more.
    const int before = updates;
    QCoro::waitFor(embedded->startRefresh());
    EXPECT_GT(updates, before);
    // The callback holds a reference to the local `updates`, and the window outlives this
    // function, so the page must go before the test ends.
    delete embedded;
}

TEST_F(InstallmentPagesTest, DetailShowsBillsAndChangesSettingsAndDeletes) {
    serverPlans(2);
    // The list stays open under the detail page, so that the end of the test can see it drop the
    // deleted plan.
    InstallmentListPage* list = openList(2);
    ASSERT_TRUE(list);
    InstallmentDetailPage::open(window.get(), first);
    flush();
    auto* page = top<InstallmentDetailPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("Installment completed 3  periods, remaining 9  periods"));
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("3/12"));
    // Principal and fee together: 6999 + 360 = 7359.
    EXPECT_EQ(page->headerAmounts()[2]->text(), date_utils::formatMoney(7359.0));
    ASSERT_TRUE(page->billList()->isVisible());
    EXPECT_EQ(page->billList()->billModel()->rowCount(), 4);  // the header and three bills

    // The plan card shows the planned bills.
    page->planCard()->tap();
    flush();
    auto* sheet = top<InstallmentPlanBillsSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->planModel()->bills().size(), 12);
    // The index counts from 0, so 0 to 2 are April to June, already run, and 3 is July, still to
    // come.
    EXPECT_FALSE(sheet->planModel()->isAhead(2));
    EXPECT_TRUE(sheet->planModel()->isAhead(3));
    closeAll();

    // closeAll took the earlier pages away, so `list` and `page` both need fresh pointers.
    list = openList(2);
    ASSERT_TRUE(list);
    InstallmentDetailPage::open(window.get(), first);
    flush();
    page = top<InstallmentDetailPage>();
    ASSERT_TRUE(page);
    // Settings: off with the debt, refused first, then kept.
    ASSERT_TRUE(_server->script({{"path", "installment/config"}, {"ec", 400}, {"em", "busy"}, {"times", 1}}));
    page->presenter().setInDebt(false);
    QCoro::waitFor(page->doSaveSettings());
    // The refusal puts the switch back to the saved value, which is why it is set to false once
    // more below. The script applies to one request, so the second save reaches the normal answer.
    EXPECT_TRUE(page->presenter().inDebt());
    page->presenter().setInDebt(false);
    QCoro::waitFor(page->doSaveSettings());
    // Read from the database, not the page, to show that the setting was stored and not just
    // displayed.
    EXPECT_EQ(InstallmentDao().findById(*first.dataId)->inCount, 0);

    // Prepayment is offered only for a running plan.
    Installment done = first;
    done.status = Installment::kStatusDone;
    page->presenter().setPlan(done);
    page->openPrePay();
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1),
              QStringLiteral("The installment has been finished, and can not pre repayment any more."));
    page->presenter().setPlan(first);

    // Delete: a refusal keeps the page; then it closes and the list drops it.
    ASSERT_TRUE(_server->script({{"path", "installment/delete"}, {"ec", 400}, {"em", "no"}, {"times", 1}}));
    QCoro::waitFor(page->doDelete());
    flush();
    EXPECT_TRUE(top<InstallmentDetailPage>());
    QCoro::waitFor(page->doDelete());
    // The page may close only after doDelete has finished, so its absence is waited for and not
    // tested at once.
    ASSERT_TRUE(waitFor([this] { return !top<InstallmentDetailPage>(); }));
    // Two plans were made, so the laptop is the one left.
    ASSERT_TRUE(waitFor([list] { return list->model()->plans().size() == 1; }));
}


TEST_F(InstallmentPagesTest, WizardByKeyboardPreviewsAndSavesAPlan) {
    InstallmentListPage* list = openList(0);
    ASSERT_TRUE(list);
    list->startAdd();
    flush();
    auto* wizard = top<InstallmentSubmitPage>();
    ASSERT_TRUE(wizard);
    // Each step has its own class, and the cast gives null for any other, so it also checks which
    // step is showing. The pointer has to be fetched anew after each change of step.
    auto* step1 = qobject_cast<InstallmentSubmitPage0*>(wizard->stepPage());
    ASSERT_TRUE(step1);
    EXPECT_TRUE(step1->findChild<QLabel*>(QStringLiteral("InstallmentStep0"))->property("current").toBool());
    // Enter in the name field goes on; without a name or card it says why.
    QLineEdit* name = step1->nameRow()->lineEdit();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), S::current().installment_name_empty());
    // The spaces around the name are there to be trimmed: the plan and the remark below both hold
    // "New phone".
    QTest::keyClicks(name, QStringLiteral("  New phone  "));
    QTest::keyClick(name, Qt::Key_Return);
    // The name now passes, so the message moves on to the next missing entry, the card.
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), S::current().installment_account_empty());
    EXPECT_EQ(wizard->step(), 0);
    // Tab leads from the name to the card row, whose Enter opens the card chooser.
    QTest::keyClick(name, Qt::Key_Tab);
    QWidget* accountRow = step1->findChild<QWidget*>(QStringLiteral("InstallmentAccount"));
    ASSERT_TRUE(accountRow);
    ASSERT_TRUE(accountRow->hasFocus());
    QTest::keyClick(accountRow, Qt::Key_Return);
    flush();
    ASSERT_TRUE(topRoute());
    // Closed without a choice; the card is set directly below, so the test does not depend on what
    // the chooser lists.
    topRoute()->close();
    flush();
    name->setFocus();
    Asset card;
    card.assetId = 71;
    card.name = QStringLiteral("Visa Card");
    card.type = Asset::kTypeCredit;
    step1->setCard(card);
    QTest::keyClick(name, Qt::Key_Return);
    flush();
    ASSERT_EQ(wizard->step(), 1);
    EXPECT_EQ(wizard->plan().name, QStringLiteral("New phone"));

    auto* step2 = qobject_cast<InstallmentSubmitPage1*>(wizard->stepPage());
    ASSERT_TRUE(step2);
    // The remark starts out as the name from the first step.
    EXPECT_EQ(step2->remarkRow()->text(), QStringLiteral("New phone"));
    QLineEdit* remark = step2->remarkRow()->lineEdit();
    remark->setFocus();
    QTest::keyClick(remark, Qt::Key_Return);
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), QStringLiteral("Please select a category"));
    Category category;
    category.id = 31;
    category.name = QStringLiteral("Digital");
    category.bookId = -1;
    step2->setCategory(category);
    QTest::keyClick(remark, Qt::Key_Return);
    flush();
    ASSERT_EQ(wizard->step(), 2);
    EXPECT_EQ(wizard->plan().data->cateid, 31);

    auto* step3 = qobject_cast<InstallmentSubmitPage2*>(wizard->stepPage());
    ASSERT_TRUE(step3);
    // Save stays hidden until the plan has been previewed, as the end of this test checks.
    EXPECT_FALSE(step3->saveButton()->isVisible());
    step3->_showPlan();
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), QStringLiteral("Please Select Start Date"));
    step3->setStart(QDateTime(QDate(2025, 4, 10), QTime(9, 0)));
    QTest::keyClicks(step3->principalRow()->lineEdit(), QStringLiteral("1200"));
    QTest::keyClicks(step3->periodsRow()->lineEdit(), QStringLiteral("12a"));
    EXPECT_EQ(step3->periodsRow()->text(), QStringLiteral("12"));  // digits only
    QTest::keyClicks(step3->interestRow()->lineEdit(), QStringLiteral("24"));
    // Worked out from the start date: 10 April, 10 May and 10 June are due by 15 June.
    EXPECT_EQ(step3->executedRow()->text(), QStringLiteral("3"));
    // 1200 over 12 periods gives 100.00 each, and the interest of 24 gives 2.00.
    EXPECT_EQ(step3->moneyTips()->text(), QStringLiteral("Principal Deducted Each Period 100.00"));
    EXPECT_EQ(step3->feeTips()->text(), QStringLiteral("Interest Deducted Each Period 2.00"));
    // Turning the debt off hides the interest switch.
    step3->setInDebt(false);
    EXPECT_TRUE(step3->feeRow()->isHidden());
    step3->setInDebt(true);

    step3->_showPlan();
    flush();
    auto* sheet = top<InstallmentPlanBillsSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->planModel()->bills().size(), 12);
    // Save shows one second after the first preview, also under the sheet.
    delays.advance(InstallmentSubmitPage2::kSaveDelayMs - 1);
    // One millisecond before the delay ends the preview is still required; the next step of 1 ms
    // crosses the limit.
    EXPECT_TRUE(step3->needPreview());
    delays.advance(1);
    EXPECT_FALSE(step3->needPreview());
    closeAll();
    // Leaving the wizard without saving must create nothing, so the reopened list is expected to
    // hold no plans.
    list = openList(0);
    ASSERT_TRUE(list);
}

TEST_F(InstallmentPagesTest, WizardSaveStoresThePlanAndCloses) {
    InstallmentListPage* list = openList(0);
    ASSERT_TRUE(list);
    list->startAdd();
    flush();
    auto* wizard = top<InstallmentSubmitPage>();
    ASSERT_TRUE(wizard);
    // Name and card are what the first two steps would have left in the plan; setting them here
    // allows a jump straight to the third step.
    wizard->plan().name = QStringLiteral("Tablet");
    wizard->plan().assetid = 71;
    wizard->showStep(2);
    auto* step3 = qobject_cast<InstallmentSubmitPage2*>(wizard->stepPage());
    ASSERT_TRUE(step3);
    step3->setStart(QDateTime(QDate(2025, 5, 20), QTime(9, 0)));
    QTest::keyClicks(step3->principalRow()->lineEdit(), QStringLiteral("3000"));
    QTest::keyClicks(step3->periodsRow()->lineEdit(), QStringLiteral("6"));
    // _doSave is called directly below and not through the button, so the check is run by hand
    // first.
    ASSERT_TRUE(step3->_preCheck());
    // A refusal keeps the page and every input.
    ASSERT_TRUE(_server->script({{"path", "installment/submit"}, {"ec", 400}, {"em", "no"}, {"times", 1}}));
    QCoro::waitFor(step3->_doSave());
    EXPECT_TRUE(top<InstallmentSubmitPage>());
    // The busy flag has to be cleared after a refusal for the second save to go ahead.
    EXPECT_FALSE(step3->saving());
    EXPECT_EQ(step3->principalRow()->text(), QStringLiteral("3000"));
    QCoro::waitFor(step3->_doSave());
    ASSERT_TRUE(waitFor([this] { return !top<InstallmentSubmitPage>(); }));
    ASSERT_TRUE(waitFor([list] { return list->model()->plans().size() == 1; }));
    const Installment saved = list->model()->plans().first();
    EXPECT_EQ(saved.count, 1);  // 20 May is due by 15 June
    // The save also writes the bills already due to the local database. One period has run, so the
    // pack holds one bill.
    EXPECT_EQ(BillDao().listByPackId(QStringLiteral("u1"), *saved.packId).size(), 1);
}

TEST_F(InstallmentPagesTest, PrePaymentByKeyboardEndsThePlanAndReturnsToItsDetailPage) {
    serverPlans(1);
    prepayAssets();
    InstallmentPrePaySubmitPage* form = openPrePay();
    ASSERT_TRUE(form);
    ASSERT_TRUE(detail);
    EXPECT_EQ(form->installmentAssetLabel()->text(), QStringLiteral("Visa Card"));
    EXPECT_EQ(form->principalLabel()->text(),
              date_utils::formatMoney(first.money) + QLatin1Char('+') + date_utils::formatMoney(first.fee));
    EXPECT_EQ(form->remarkRow()->text(), QStringLiteral("Prepayment of Installments"));
    EXPECT_EQ(form->timeLabel()->text(), QStringLiteral("2025-06-15"));
    // "Next step" says what is missing, first the account, then the amount.
    QTest::mouseClick(form->nextButton(), Qt::LeftButton);
    EXPECT_EQ(lastToast(), QStringLiteral("Please select which asset to pay"));
    // With the account set, the same button gets past the first check and stops at the amount.
    form->setRepaymentAsset(cash);
    EXPECT_EQ(form->repaymentAssetLabel()->text(), QStringLiteral("Cash"));
    QTest::mouseClick(form->nextButton(), Qt::LeftButton);
    EXPECT_EQ(lastToast(), QStringLiteral("Please enter an amount"));
    // The missing field also gets the focus, so typing can start at once.
    EXPECT_TRUE(form->amountRow()->lineEdit()->hasFocus());

    // Enter runs down the form: amount, fee, remark, then the preview.
    QLineEdit* amount = form->amountRow()->lineEdit();
    QTest::keyClicks(amount, QStringLiteral("6000.555"));
    EXPECT_EQ(amount->text(), QStringLiteral("6000.55"));  // two decimals
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_TRUE(form->feeRow()->lineEdit()->hasFocus());
    // The field itself takes a negative fee and Enter still moves on. The refusal comes only when
    // the preview is asked for from the remark.
    QTest::keyClicks(form->feeRow()->lineEdit(), QStringLiteral("-1"));
    QTest::keyClick(form->feeRow()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(form->remarkRow()->lineEdit()->hasFocus());
    QTest::keyClick(form->remarkRow()->lineEdit(), Qt::Key_Return);
    flush();
    EXPECT_EQ(lastToast(), QStringLiteral("Please input correct interest/charges"));
    EXPECT_FALSE(top<InstallmentPrePayPreviewPage>());
    form->feeRow()->setText(QStringLiteral("12"));
    form->remarkRow()->lineEdit()->setFocus();
    QTest::keyClick(form->remarkRow()->lineEdit(), Qt::Key_Return);
    flush();
    auto* preview = top<InstallmentPrePayPreviewPage>();
    ASSERT_TRUE(preview);
    // Ending a plan early makes two bills: the first over the plan's `money`, the second the
    // payment of 6000.55 from cash to card. The fee of 12 is not added to the second bill's money.
    ASSERT_EQ(preview->bills().size(), 2);
    EXPECT_EQ(preview->billList()->billModel()->rowCount(), 2);
    EXPECT_DOUBLE_EQ(preview->bills()[0].money, first.money);
    EXPECT_DOUBLE_EQ(preview->bills()[1].money, 6000.55);
    EXPECT_EQ(preview->bills()[1].descinfo, QStringLiteral("Cash->Visa Card"));

    // Escape goes back to the form with every entry kept.
    QTest::keyClick(preview, Qt::Key_Escape);
    flush();
    ASSERT_TRUE(waitFor([this] { return !top<InstallmentPrePayPreviewPage>(); }));
    // It must be the same form object and not a new one, or the entries would be lost.
    EXPECT_EQ(top<InstallmentPrePaySubmitPage>(), form);
    EXPECT_EQ(amount->text(), QStringLiteral("6000.55"));
    EXPECT_EQ(form->repaymentAssetLabel()->text(), QStringLiteral("Cash"));

    // A refused save keeps the preview; the next one ends the plan and
    // closes both pages, and the detail page shows the ended plan.
    QTest::mouseClick(form->nextButton(), Qt::LeftButton);
    flush();
    preview = top<InstallmentPrePayPreviewPage>();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(_server->script({{"path", "installment/prepay"}, {"ec", 400}, {"em", "no"}, {"times", 1}}));
    // Returns before the server has answered, so the busy state can be seen in between; the wait
    // below then lets the refusal arrive.
    preview->_onSave();
    EXPECT_TRUE(preview->saving());
    ASSERT_TRUE(waitFor([preview] { return !preview->saving(); }));
    EXPECT_EQ(top<InstallmentPrePayPreviewPage>(), preview);
    // Enter on the focused Save.
    ASSERT_TRUE(preview->saveButton()->hasFocus());
    QTest::keyClick(preview->saveButton(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return !top<InstallmentPrePayPreviewPage>() && !top<InstallmentPrePaySubmitPage>(); }));
    // The detail page that was under the form is kept and updated, not opened a second time.
    EXPECT_EQ(top<InstallmentDetailPage>(), detail);
    EXPECT_EQ(detail->presenter().plan().status, Installment::kStatusDone);
    EXPECT_TRUE(detail->statusLabel()->text().startsWith(QStringLiteral("Has been prepaid at 2025-06-15")));
    EXPECT_TRUE(detail->countLabel()->isHidden());
    EXPECT_EQ(detail->headerAmounts()[5]->text(), date_utils::formatMoney(0.0));
    // The three bills from April to June and the two from the prepayment.
    EXPECT_EQ(detail->billList()->billModel()->rowCount(), 6);  // the header and five bills
    EXPECT_EQ(InstallmentDao().findById(*first.dataId)->status, Installment::kStatusDone);
}

// Each picture has an opener that starts from an empty window and a `close` that empties it again,
// so openers can be repeated and must not rely on pages left by an earlier one.
TEST_F(InstallmentPagesTest, ScreenshotsOfTheInstallmentPages) {
    serverPlans();
    const auto close = [this] { closeAll(); };
    renderLooks(QStringLiteral("installment_list"), [this] { openList(4); }, close);
    renderLooks(QStringLiteral("installment_detail"), [this] {
        InstallmentDetailPage::open(window.get(), first);
        flush();
    }, close);
    renderLooks(QStringLiteral("installment_plan_sheet"), [this] {
        // The sheet is opened on the window itself, without a detail page behind it.
        InstallmentPlanBillsSheet::show(window.get(), first);
        flush();
    }, close);
    renderLooks(QStringLiteral("installment_wizard_1"), [this] {
        InstallmentSubmitPage::open(window.get());
        flush();
    }, close);
    renderLooks(QStringLiteral("installment_wizard_2"), [this] {
        InstallmentSubmitPage::open(window.get());
        flush();
        // Steps count from 0, so 1 is the second step, shown without filling in the first.
        if (auto* wizard = top<InstallmentSubmitPage>()) wizard->showStep(1);
        flush();
    }, close);
    renderLooks(QStringLiteral("installment_wizard_3"), [this] {
        InstallmentSubmitPage::open(window.get());
        flush();
        if (auto* wizard = top<InstallmentSubmitPage>()) {
            wizard->showStep(2);
            // Lets the step change settle before the step's page is fetched and filled.
            flush();
            if (auto* step3 = qobject_cast<InstallmentSubmitPage2*>(wizard->stepPage())) {
                step3->setStart(QDateTime(QDate(2025, 4, 10), QTime(9, 0)));
                // Neither 100 nor the interest of 10 divides evenly by 6, so the picture shows
                // amounts per period that had to be rounded.
                step3->principalRow()->setText(QStringLiteral("100"));
                step3->periodsRow()->setText(QStringLiteral("6"));
                step3->interestRow()->setText(QStringLiteral("10"));
            }
        }
        flush();
    }, close);
    // Must come before the prepayment pictures, since openPrePay waits for the card to be found.
    // Once is enough, as closing pages leaves the assets in place.
    prepayAssets();
    renderLooks(QStringLiteral("installment_prepay"), [this] {
        if (InstallmentPrePaySubmitPage* form = openPrePay()) {
            form->setRepaymentAsset(cash);
            form->amountRow()->setText(QStringLiteral("5250"));
        }
        flush();
    }, close);
    renderLooks(QStringLiteral("installment_prepay_preview"), [this] {
        if (InstallmentPrePaySubmitPage* form = openPrePay()) {
            form->setRepaymentAsset(cash);
            form->amountRow()->setText(QStringLiteral("5250"));
            form->feeRow()->setText(QStringLiteral("12.5"));
            // Goes straight to the preview; account, amount and fee are set first because the form
            // checks them before it opens the page.
            form->_startPreview();
        }
        flush();
    }, close);
    renderLooks(QStringLiteral("installment_settings"), [this] {
        InstallmentDetailPage::open(window.get(), first);
        flush();
        if (auto* page = top<InstallmentDetailPage>()) page->showSettingsDialog();
        flush();
    }, close);
}

}  // namespace
