// The saving plan list, a plan's detail page, the deposit page and the sort
// page in a window against zelto-server: what they show, keyboard use, and
// their pictures in the four looks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "core/network/api/saving_plan_api.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "savingplan/details/saving_detail_presenter_impl.h"
#include "support/recording_toasts.h"
#include "ui/base/overlay_route.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/details/deposit_level_confetti_widget.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/savingplan/sort/saving_plan_sort_page.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/savingplan/widget/saving_plan_list_model.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_simple_dialog.h"

namespace {

class SavingPlanPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        SavingDetailPresenterImpl::setAlertDelayForTests(std::chrono::milliseconds(10));
    }
    void TearDown() override {
        SavingDetailPresenterImpl::setAlertDelayForTests(std::chrono::milliseconds(500));
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

    // Plans on the server for u1: a 52-week plan and a flexible one.
    void serverPlans() {
        const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).toSecsSinceEpoch();
        SavingPlan weekly;
        weekly.name = QStringLiteral("Holiday by the sea");
        weekly.mode = SavingsMode::weekly52;
        weekly.rule = std::make_shared<DepositRule52Week>(1, 1, start);
        weekly.color = QStringLiteral("FF8C62D1");
        weekly.icon = QStringLiteral("🏖");
        weekly.currency = QStringLiteral("CNY");
        SavingPlan flexible;
        flexible.name = QStringLiteral("New bike");
        flexible.mode = SavingsMode::custom;
        flexible.rule = std::make_shared<CustomDepositRule>(3000, start, start + 200 * 86400);
        flexible.remark = QStringLiteral("Before the summer");
        flexible.currency = QStringLiteral("CNY");
        for (const SavingPlan& plan : {weekly, flexible}) {
            const APIResult made = QCoro::waitFor(SavingPlanAPI().submit(QStringLiteral("u1"), plan));
            ASSERT_TRUE(made.dataAs<SavingPlan>());
            plans.append(*made.dataAs<SavingPlan>());
        }
        for (int week = 0; week < 5; ++week) {
            ASSERT_TRUE(QCoro::waitFor(SavingPlanAPI().deposit(QStringLiteral("u1"), plans[0].planid, week + 1, QString(),
                                                               start + week * 7 * 86400, Json::object()))
                            .isSuccess());
        }
    }
    template <typename T>
    T* top() const {
        T* found = nullptr;
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) found = w;
        return found;
    }
    SavingPlanHomePage* openHome() {
        SavingPlanHomePage::open(window.get());
        flush();
        SavingPlanHomePage* page = top<SavingPlanHomePage>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitFor([page] { return page && page->presenter().loaded(); }));
        flush();
        return page;
    }
    SavingPlanDetailPage* openDetail(int row) {
        SavingPlanHomePage* home = openHome();
        if (!home) return nullptr;
        home->_openPlan(row);
        flush();
        SavingPlanDetailPage* page = top<SavingPlanDetailPage>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitFor([page] { return page && page->model()->rowCount() > 0; }));
        flush();
        return page;
    }
    void closeAll() {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }

    RecordingToastSink toasts;
    QList<SavingPlan> plans;
};

TEST_F(SavingPlanPagesTest, DepositFromAGridCellTicksItAndCongratulatesOnce) {
    serverPlans();
    SavingPlanDetailPage* page = openDetail(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->model()->rowCount(), 52);
    EXPECT_EQ(page->listView()->viewMode(), QListView::IconMode);
    EXPECT_EQ(page->plan().savedAmount, 15);
    // The first open cell is current: week 6, 6.00.
    const int open = page->listView()->currentIndex().row();
    ASSERT_EQ(open, 5);
    EXPECT_FALSE(page->model()->transactions()[open].hasRecord());

    QTest::keyClick(page->listView(), Qt::Key_Return);
    flush();
    SavingPlanDepositPage* deposit = top<SavingPlanDepositPage>();
    ASSERT_TRUE(deposit);
    EXPECT_EQ(deposit->amountField()->text(), QStringLiteral("6"));
    EXPECT_EQ(deposit->depositTime().date(), QDate(2024, 2, 5));
    deposit->remarkField()->setText(QStringLiteral("  week six  "));
    QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return !top<SavingPlanDepositPage>(); }));
    ASSERT_TRUE(waitFor([page] { return page->plan().savedAmount == 21; }));
    EXPECT_TRUE(page->model()->transactions()[open].hasRecord());
    EXPECT_EQ(requestsTo("saving/deposit", 6).last()["form"].value("remark", std::string()), "week six");

    // The level-1 alert shows once.
    ASSERT_TRUE(waitFor([this] { return top<DepositLevelConfettiWidget>() != nullptr; }));
    DepositLevelConfettiWidget* alert = top<DepositLevelConfettiWidget>();
    EXPECT_FALSE(alert->title().isEmpty());
    EXPECT_FALSE(alert->body().isEmpty());
    EXPECT_TRUE(alert->playing());
    topRoute()->close();
    flush();

    // An empty amount is refused with its toast.
    SavingPlanDepositPage::open(page, page->plan(), std::nullopt);
    flush();
    deposit = top<SavingPlanDepositPage>();
    ASSERT_TRUE(deposit);
    EXPECT_TRUE(deposit->amountField()->text().isEmpty());
    QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    flush();
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), QStringLiteral("Please enter the deposit amount"));
    EXPECT_TRUE(top<SavingPlanDepositPage>());
}

TEST_F(SavingPlanPagesTest, ListOrGridByWidthAndDeleteFromTheOptions) {
    serverPlans();
    openWindow(QSize(420, 800));
    SavingPlanHomePage* home = openHome();
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->isGrid());
    EXPECT_EQ(home->model()->rowCount(), 2);
    closeAll();
    openWindow(QSize(1200, 700));
    home = openHome();
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isGrid());
    // Down and Enter open the second plan: a flexible plan lists its deposits.
    home->listView()->setFocus();
    home->listView()->setCurrentIndex(home->model()->index(0));
    QTest::keyClick(home->listView(), Qt::Key_Right);
    QTest::keyClick(home->listView(), Qt::Key_Return);
    flush();
    SavingPlanDetailPage* detail = top<SavingPlanDetailPage>();
    ASSERT_TRUE(detail);
    flush();
    EXPECT_EQ(detail->plan().name, QStringLiteral("New bike"));
    EXPECT_EQ(detail->listView()->viewMode(), QListView::ListMode);
    EXPECT_EQ(detail->model()->rowCount(), 0);

    detail->_showOptionDialog();
    flush();
    ZTSimpleDialog* options = topRoute()->findChild<ZTSimpleDialog*>();
    ASSERT_TRUE(options);
    options->options()[0]->tap();
    flush();
    options = topRoute()->findChild<ZTSimpleDialog*>();
    ASSERT_TRUE(options);
    options->options()[1]->tap();  // with its bills
    ASSERT_TRUE(waitFor([this] { return !top<SavingPlanDetailPage>(); }));
    ASSERT_TRUE(waitFor([home] { return home->model()->rowCount() == 1; }));
    EXPECT_FALSE(SavingPlanDao().findById(SqlValue(plans[1].planid)));
    EXPECT_EQ(requestsTo("saving/delete", 1).last()["form"].value("deleteBills", std::string()), "1");
}

TEST_F(SavingPlanPagesTest, ScreenshotsOfTheSavingPlanPages) {
    serverPlans();
    const auto close = [this] { closeAll(); };
    renderLooks(QStringLiteral("saving_home"), [this] { openHome(); }, close);
    renderLooks(QStringLiteral("saving_detail"), [this] { openDetail(0); }, close);
    renderLooks(QStringLiteral("saving_deposit"), [this] {
        if (SavingPlanDetailPage* page = openDetail(0)) {
            QTest::keyClick(page->listView(), Qt::Key_Return);
            flush();
        }
    }, close);
    renderLooks(QStringLiteral("saving_alert"), [this] {
        DepositLevelConfettiWidget::showAlert(window.get(), S::current().saving_plan_level_1_a());
        flush();
    }, close);
    renderLooks(QStringLiteral("saving_sort"), [this] {
        openHome();
        SavingPlanSortPage::open(window.get());
        flush();
        if (SavingPlanSortPage* sort = top<SavingPlanSortPage>()) sort->list()->moveRow(1, 0);
        flush();
    }, close);
}

}  // namespace
