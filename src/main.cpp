#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "account/wechat_auth_helper.h"
#include "core/app_startup.h"
#include "core/functions/confirmed_work.h"
#include "home/home_data_provider.h"
#include "core/instance_lock.h"
#include "core/platform/command_line.h"
#include "core/platform/local_server.h"
#include "core/platform/native_method_channel.h"
#include "core/platform/shortcut_channel_server.h"
#include "ui/base/app_icon.h"
#include "ui/base/app_main.h"
#include "ui/base/main_window.h"
#include "ui/bill/widget/network_bill_image_source.h"
#include "ui/base/navigation.h"
#include "bean/book.h"
#include "ui/book/submit/book_submit_page.h"
#include "ui/widget/month_picker_range_layout.h"
#include "ui/widget/plain_text_policy.h"
#include "ui/webview/web_engine_plugin.h"
#include "ui/webview/windows_web_view_page.h"
#include "utils/app_paths.h"
#include "utils/crash/catcher_init.h"

namespace {

// How long the closing program waits for confirmed actions under way.
constexpr int kConfirmedWorkGraceMs = 30000;

// The database file could not be opened: the person decides between a new,
// empty database (the old file is kept beside it) and quitting with the
// file untouched. True when a database is open afterwards.
bool offerNewDatabase() {
    while (AppStartup::databaseStatus().state == DbOpenStatus::State::Failed) {
        const DbOpenStatus& status = AppStartup::databaseStatus();
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                        QStringLiteral("Your bookkeeping database could not be opened. The file has been left exactly as "
                                       "it was.\n\nYou can start with a new, empty database. The old file is not deleted: "
                                       "it is kept beside the new one, with \".unopenable\" and the date added to its "
                                       "name. Bills that were synchronised come back from the server once you are "
                                       "logged in."));
        box.setDetailedText(status.path + QStringLiteral("\n\n") + status.message);
        QPushButton* fresh = box.addButton(QStringLiteral("Start a new database"), QMessageBox::AcceptRole);
        QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
        box.setDefaultButton(quit);
        box.setEscapeButton(quit);
        box.exec();
        if (box.clickedButton() != fresh) return false;
        AppStartup::startNewDatabase();
    }
    return true;
}

// Starts the program's own server unless ZELTO_API_HOST names another one,
// and points the program's hosts at it. A server that cannot start is told:
// the person goes on without it (nothing syncs, a new installation has no
// categories) or quits. False when the program should end.
bool startLocalServer(LocalServer& server) {
    if (!LocalServer::wanted()) return true;
    if (server.start(LocalServer::defaultProgram(), AppPaths::appDataFile(QString::fromLatin1(LocalServer::kDataFileName)))) {
        server.pointHostsAtIt();
        return true;
    }
    std::fprintf(stderr, "zelto: the local server did not start: %s\n", server.error().toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QStringLiteral("Zelto could not start its local server. Without it nothing is synchronised, "
                                   "signing in does not work, and a new installation has no categories.\n\n"
                                   "You can go on with the bills on this computer, or quit and try again."));
    box.setDetailedText(server.error());
    QPushButton* goOn = box.addButton(QStringLiteral("Go on without the server"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    box.setEscapeButton(quit);
    box.exec();
    return box.clickedButton() == goOn;
}

// With ZELTO_START_TIMES set, one line on standard error tells when the
// window first painted the home's first month (the first list the home's
// loader published, empty or not), so a start can be timed from outside.
// The time is the system's monotonic clock in milliseconds, the clock a
// process that started this one reads too.
class StartTimes final : public QObject {
public:
    static void installIfAsked() {
        if (!qEnvironmentVariableIsSet("ZELTO_START_TIMES")) return;
        auto* times = new StartTimes(qApp);
        times->_listener = homeDataProvider().addListener([times] { times->_armed = true; });
        qApp->installEventFilter(times);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (_armed && !_done && (type == QEvent::UpdateRequest || type == QEvent::Expose)) {
            // The paint runs while this event is handled; the line follows it.
            _done = true;
            homeDataProvider().removeListener(_listener);
            QTimer::singleShot(0, this, [this] {
                std::fprintf(stderr, "start-times: month shown at %lld ms (monotonic)\n", monotonicMs());
                qApp->removeEventFilter(this);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
    static long long monotonicMs() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    int _listener = 0;
    bool _armed = false;
    bool _done = false;
};

}  // namespace

int main(int argc, char** argv) {
    // 1. The view runtime. The web engine is not part of it: its plugin
    // loads when the first web page opens, and needs its graphics set-up in
    // place before the application is made.
    CommandLine::answerTextRequests(argc, argv);
    PluginWebEngine::prepareApplication();
    QApplication app(argc, argv);
    CommandLine::describeApplication();
    CommandLine::check(QApplication::arguments());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppIcon::kName));
    QApplication::setWindowIcon(AppIcon::icon());
    // Every label and tooltip shows names, remarks and messages as text.
    PlainTextPolicy::install();

    // One instance per data folder, held until the program ends. A second
    // start hands its shortcut action to the running instance, or, without
    // one, asks it to bring its window to the front.
    InstanceLock::setHandover([](const QStringList& arguments) {
        const std::optional<QString> action = ShortcutChannelServer::actionFromArguments(arguments);
        if (!action) return ShortcutChannelServer::send(NativeMethodChannel::kActivate, QString());
        return ShortcutChannelServer::send(NativeMethodChannel::kClickShortcut, *action);
    });
    InstanceLock instanceLock;
    switch (instanceLock.claim(QApplication::arguments().mid(1))) {
    case InstanceLock::Claim::HandedOver:
        return 0;
    case InstanceLock::Claim::InUse: {
        const QString text = InstanceLock::inUseMessage(AppPaths::appDataDir());
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        QMessageBox::warning(nullptr, QStringLiteral("Zelto"), text);
        return 1;
    }
    case InstanceLock::Claim::Held:
    case InstanceLock::Claim::Unavailable:
        break;
    }
    // Started by the instance that holds the data folder, so one server
    // runs on its data file; it stops after everything below has ended.
    LocalServer localServer;
    if (!startLocalServer(localServer)) return 1;

    PluginWebEngine::installDefault();
    // The bill views show their pictures from the image cache.
    BillImageSource::install(&NetworkBillImageSource::instance());
    // WeChat's QR sign-in opens in the embedded web page.
    WeChatAuthHelper::setWebAuthOpener([](QObject* context, const QString& url, const QString& title) {
        if (auto* widget = qobject_cast<QWidget*>(context)) gotoPage(widget, new WindowsWebViewPage(url, title));
    });
    // The month dialog's start-day row opens the book editor.
    MonthPickerRangeLayout::setBookEditorOpener([](QWidget* context, const Book& book) { BookSubmitPage::show(context, book); });
    StartTimes::installIfAsked();
    AppMain zelto({.offerNewDatabase = offerNewDatabase});
    if (!zelto.start()) return 1;

    MainWindow& window = *zelto.window();
    initCatcher();
    if (AppStartup::databaseStatus().state == DbOpenStatus::State::ReadOnly) {
        QTimer::singleShot(0, &window, [&window] {
            QMessageBox::warning(&window, QApplication::applicationName(), AppStartup::databaseStatus().message);
        });
    }

    // The desktop entry's actions reach this instance from now on; the
    // action this start was given runs once the view is up.
    ShortcutChannelServer shortcuts;
    if (instanceLock.isHeld()) shortcuts.listen();
    if (const auto action = ShortcutChannelServer::actionFromArguments(QApplication::arguments().mid(1))) {
        QTimer::singleShot(0, &window, [action = *action] {
            NativeMethodChannel::invoke(NativeMethodChannel::kClickShortcut, action);
        });
    }
    const int code = app.exec();
    // A confirmed action still on its way (a book deleted as the window
    // closed) ends before the program does; each request has its time-out.
    if (ConfirmedWork::running() > 0) {
        QEventLoop loop;
        ConfirmedWork::setIdleListener([&loop] { loop.quit(); });
        QTimer::singleShot(kConfirmedWorkGraceMs, &loop, &QEventLoop::quit);
        loop.exec();
        ConfirmedWork::setIdleListener({});
    }
    return code;
}
