// The notice and upgrade dialogs, the one-date dialog and the confirm
// dialog: their buttons, and each rendered at a desktop and a narrow width,
// light and dark.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <qcoro/qcorotask.h>

#include "core/kv/kv.h"
#include "core/platform/url_launcher.h"
#include "support/test_home.h"
#include "ui/base/shell_fixture.h"
#include "ui/configkit/config_kit_notice_dialog.h"
#include "ui/configkit/upgrade_version_dialog.h"
#include "ui/widget/compat_date_picker.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

namespace {

// Opens each dialog over the shell window, presses its buttons and checks what is left behind: the
// open route, the launched links, the stored flag or the picked date. A fake launcher records
// links instead of opening them, and the key-value store is reset around each test, so no ignored
// version leaks from one to the next. Dialogs are reached through the top overlay route, and flush
// runs after each action so that opening and closing have taken effect. The last test renders the
// dialogs in each shell look.
class ConfigKitDialogsTest : public ShellFixture {
protected:
    void SetUp() override {
        // The reset comes before init, so the store starts without values from an earlier test.
        KV::resetForTests();
        KV::init();
        UrlLauncher::install(&launcher);
        ShellFixture::SetUp();
    }
    void TearDown() override {
        ShellFixture::TearDown();
        // The launcher is a member of the fixture, so the installed pointer has to be cleared
        // before the fixture is destroyed.
        UrlLauncher::install(nullptr);
        KV::resetForTests();
    }

    // Without a link the dialog has no link button; with a link but no title, the button falls
    // back to its default text.
    static ConfigKitNotice sampleNotice(std::optional<QString> link, std::optional<QString> linkTitle = std::nullopt) {
        ConfigKitNotice notice;
        notice.noticeId = QStringLiteral("n1");
        notice.title = QStringLiteral("Service notice");
        notice.content = QStringLiteral("Sync will pause on Sunday from 02:00 to 04:00 while the servers move. "
                                        "Bills you enter meanwhile are kept and sent afterwards.");
        notice.gotoUrl = std::move(link);
        notice.gotoTitle = std::move(linkTitle);
        return notice;
    }
    static UpgradeVersionInfo sampleOffer(int lines) {
        UpgradeVersionInfo info;
        info.versionName = QStringLiteral("4.3.0");
        info.versionCode = 1400;
        QStringList logs;
        // Each line starts with its own number, so a test can see where the list was cut. One arg
        // call fills both %1 places.
        for (int i = 1; i <= lines; ++i) logs.append(QStringLiteral("%1. Change number %1 of this version").arg(i));
        info.changeLogs = logs;
        info.downloadUrl = QStringLiteral("https://zeltoapp.com/download");
        return info;
    }
    template <typename T>
    T* topPanel() const {
        // Looks among the descendants of the panel, not at the panel itself, and gives null when
        // no route is open. The date dialog is the panel, so its test casts the panel instead.
        return topRoute() ? topRoute()->panel()->findChild<T*>() : nullptr;
    }
    // Saves the four looks under /tmp/zelto-shots-17 (or ZELTO_SCREENSHOT_DIR).
    void renderLooks(const char* name, const std::function<void()>& open) {
        const QString dir = qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR") ? qEnvironmentVariable("ZELTO_SCREENSHOT_DIR")
                                                                               : QStringLiteral("/tmp/zelto-shots-17");
        QDir().mkpath(dir);
        for (const ShellLook& look : kShellLooks) {
            openWindow(look.size);
            setDark(look.dark);
            open();
            flush();
            // A failed ASSERT leaves only this helper, so the calling test still goes on to its
            // next dialog.
            ASSERT_NE(topRoute(), nullptr) << name;
            const QRect panel = topRoute()->panel()->geometry();
            EXPECT_TRUE(QRect(QPoint(0, 0), look.size).contains(panel)) << name << " " << look.name;
            window->grab().toImage().save(dir + QStringLiteral("/%1_%2.png").arg(QLatin1String(name), QLatin1String(look.name)));
            // Closed before the next look, so that topRoute then refers to the newly opened
            // dialog.
            topRoute()->close();
            flush();
        }
    }

    // Members are built before SetUp runs, so the test home exists by the time KV::init is called.
    TestHome home;
    FakeUrlLauncher launcher;
};

TEST_F(ConfigKitDialogsTest, NoticeClosesAndOpensOnlyWebLinks) {
    ConfigKitNoticeDialog::show(nav(), sampleNotice(std::nullopt));
    flush();
    auto* dialog = topPanel<ConfigKitNoticeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->linkButton(), nullptr);
    EXPECT_EQ(dialog->closeButton()->text(), QStringLiteral("Close"));
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(topRoute(), nullptr);

    struct Row {
        const char* link;
        std::optional<QString> title;
        const char* buttonText;
        bool opened;
    };
    // Only http and https links reach the launcher. The file and javascript links still get a
    // button, but pressing it just closes the dialog; the ztgoto link opens a page in the window.
    const Row rows[] = {
        {"https://zeltoapp.com/notice", std::nullopt, "View details", true},
        {"http://zeltoapp.com/n?a=1", QStringLiteral("Read more"), "Read more", true},
        {"file:///etc/passwd", std::nullopt, "View details", false},
        {"ztgoto://x/open_setting", std::nullopt, "View details", false},
        {"javascript:alert(1)", std::nullopt, "View details", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        // Cleared for each row, so the size check below counts this row's launches alone.
        launcher.launched.clear();
        ConfigKitNoticeDialog::show(nav(), sampleNotice(QString::fromLatin1(row.link), row.title));
        flush();
        dialog = topPanel<ConfigKitNoticeDialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->linkButton(), nullptr);
        EXPECT_EQ(dialog->linkButton()->text(), QString::fromLatin1(row.buttonText));
        // Taken while the dialog is open, so the later difference comes from the click alone.
        const int pagesBefore = nav()->pageCount();
        QTest::mouseClick(dialog->linkButton(), Qt::LeftButton);
        flush();
        EXPECT_EQ(topRoute(), nullptr) << "the dialog closes first";
        ASSERT_EQ(launcher.launched.size(), row.opened ? 1 : 0);
        if (row.opened) { EXPECT_EQ(launcher.launched[0].toString(), QString::fromLatin1(row.link)) << "opened unchanged"; }
        // An internal link opens its page in the window.
        const bool internal = QByteArray(row.link).startsWith("ztgoto:");
        EXPECT_EQ(nav()->pageCount(), pagesBefore + (internal ? 1 : 0));
        // Takes the opened page away again, so the next row starts from the same page.
        if (internal) nav()->pop();
        flush();
    }
}

TEST_F(ConfigKitDialogsTest, UpgradeShowsSixChangeLinesAndRemembersNotNow) {
    UpgradeVersionDialog::show(nav(), sampleOffer(9));
    flush();
    auto* dialog = topPanel<UpgradeVersionDialog>();
    ASSERT_NE(dialog, nullptr);
    // Nine lines were offered and the dialog shows the first six.
    ASSERT_EQ(dialog->changeLogLabels().size(), 6);
    EXPECT_TRUE(dialog->changeLogLabels().last()->text().startsWith(QLatin1String("6.")));
    EXPECT_NE(dialog->findChild<QLabel*>(), nullptr);
    QStringList texts;
    // The title and the version have no accessor here, so the texts of all labels are gathered and
    // searched.
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("New Version Incoming!")));
    EXPECT_TRUE(texts.contains(QStringLiteral("4.3.0-1400")));
    EXPECT_EQ(dialog->ignoreButton()->text(), QStringLiteral("Not Now"));
    QTest::mouseClick(dialog->ignoreButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    // The key ends in the version code, 1400. An offer with the same code and other change lines
    // is therefore ignored too, as the next check shows.
    EXPECT_TRUE(KV::getSysBool(QStringLiteral("configkit_ignore_version_1400")));
    EXPECT_TRUE(sampleOffer(1).isIgnored());
    EXPECT_TRUE(launcher.launched.isEmpty());

    // Version 1400 is already ignored at this point, and show still opens the dialog: the flag is
    // not consulted there.
    UpgradeVersionDialog::show(nav(), sampleOffer(2));
    flush();
    dialog = topPanel<UpgradeVersionDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->downloadButton()->text(), QStringLiteral("Update Now"));
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched[0].toString(), QStringLiteral("https://zeltoapp.com/download"));
}

TEST_F(ConfigKitDialogsTest, DateDialogGivesTheDateOnlyOnConfirm) {
    const QDateTime start(QDate(2024, 1, 31), QTime(9, 30));
    std::optional<QDateTime> picked;
    bool called = false;
    // The callback captures locals by reference, so the task is awaited below before they go out
    // of scope. The task is held in run while the test works the dialog.
    auto run = date_utils::showCupertinoDatePicker(start, [&](const QDateTime& date) {
        called = true;
        picked = date;
    });
    flush();
    auto* dialog = topRoute() ? qobject_cast<DatePickerDialog*>(topRoute()->panel()) : nullptr;
    ASSERT_NE(dialog, nullptr);
    CompatDatePicker* picker = dialog->picker();
    EXPECT_EQ(picker->dateTime(), start);
    // One month on: 31 January becomes the last day of February.
    QTest::keyClick(picker->monthWheel(), Qt::Key_Down);
    EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2024, 2, 29), QTime(9, 30)));
    // The day wheel follows the month: February 2024 has 29 days.
    EXPECT_EQ(picker->dayWheel()->count(), 29);
    // 29 February does not exist in 2025, so the day drops to 28.
    QTest::keyClick(picker->yearWheel(), Qt::Key_Down);
    EXPECT_EQ(picker->dateTime().date(), QDate(2025, 2, 28));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    QCoro::waitFor(std::move(run));
    EXPECT_TRUE(called);
    // Only the date moved; the 9:30 of the start value is kept.
    EXPECT_EQ(picked, QDateTime(QDate(2025, 2, 28), QTime(9, 30)));

    // Cancel, and a tap outside, give nothing.
    called = false;
    for (const bool byBarrier : {false, true}) {
        auto again = date_utils::showCupertinoDatePicker(start, [&](const QDateTime&) { called = true; });
        flush();
        dialog = topRoute() ? qobject_cast<DatePickerDialog*>(topRoute()->panel()) : nullptr;
        ASSERT_NE(dialog, nullptr);
        if (byBarrier) tapBarrier();
        else QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        flush();
        // The task also finishes when nothing was picked, so awaiting it does not hang after a
        // cancel or an outside tap.
        QCoro::waitFor(std::move(again));
        EXPECT_EQ(topRoute(), nullptr);
    }
    EXPECT_FALSE(called);
}

TEST_F(ConfigKitDialogsTest, WheelsFollowTheMouseAndStayInRange) {
    PickerWheel wheel;
    wheel.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 1);
    // The wheel has no window or layout, so it gets its size here; the click further down is
    // computed from that size.
    wheel.resize(wheel.sizeHint());
    QTest::keyClick(&wheel, Qt::Key_End);
    EXPECT_EQ(wheel.currentIndex(), 2);
    QTest::keyClick(&wheel, Qt::Key_Down);
    EXPECT_EQ(wheel.currentIndex(), 2);
    // A page is more than the two rows above, so the move stops at index 0.
    QTest::keyClick(&wheel, Qt::Key_PageUp);
    EXPECT_EQ(wheel.currentIndex(), 0);
    // A click on the row below the middle brings it up.
    QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(wheel.width() / 2, wheel.height() / 2 + wheel.height() / 5));
    // The click lay a fifth of the height below the centre, which is one row, so the index goes
    // from 0 to 1.
    EXPECT_EQ(wheel.currentIndex(), 1);
}

TEST_F(ConfigKitDialogsTest, RenderedInEveryLook) {
    renderLooks("configkit_notice", [&] {
        ConfigKitNoticeDialog::show(nav(), sampleNotice(QStringLiteral("https://zeltoapp.com/n")));
    });
    renderLooks("configkit_upgrade", [&] { UpgradeVersionDialog::show(nav(), sampleOffer(9)); });
    renderLooks("date_dialog", [&] {
        // The task object goes out of scope while the dialog is still open. Nothing is awaited
        // here, because renderLooks closes the route after saving the picture.
        auto task = date_utils::showCupertinoDatePicker(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), [](const QDateTime&) {});
        Q_UNUSED(task);
    });
    renderLooks("confirm_dialog", [&] {
        platform_utils::DialogReactOptions options;
        options.title = QStringLiteral("Tips");
        options.message = QStringLiteral("Changing the base currency affects every statistic. Continue?");
        options.confirmText = QStringLiteral("Yes, change it");
        options.themeColor = QColor(0xF4, 0x43, 0x36);
        auto task = platform_utils::showDialogReact(options);
        Q_UNUSED(task);
    });
}

}  // namespace
