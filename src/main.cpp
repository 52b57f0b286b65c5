#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "core/app_startup.h"
#include "core/instance_lock.h"
#include "generated/l10n/app_localization_delegate.h"
#include "generated/l10n/s.h"
#include "ui/base/main_window.h"
#include "ui/configkit/config_kit_launch.h"
#include "utils/app_paths.h"
#include "utils/crash/catcher_init.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelto"));
    QApplication::setOrganizationName(QStringLiteral("Zelto"));

    // One instance per data folder, held until the program ends.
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

    AppStartup::run();

    const QLocale system = QLocale::system();
    const QStringList parts = system.name().split(QLatin1Char('_'));
    AppLocale locale(parts.value(0), parts.size() > 1 ? parts.value(1) : QString());
    if (!AppLocalizationDelegate::_isSupported(locale)) locale = AppLocale(QStringLiteral("zh"), QStringLiteral("CN"));
    S::load(AppLocalizationDelegate::resolve(locale));

    if (!offerNewDatabase()) return 1;

    MainWindow window;
    AppLocalizationDelegate::installHost(&window);
    window.show();
    initCatcher();
    startConfigKit(&window);
    if (AppStartup::databaseStatus().state == DbOpenStatus::State::ReadOnly) {
        QTimer::singleShot(0, &window, [&window] {
            QMessageBox::warning(&window, QApplication::applicationName(), AppStartup::databaseStatus().message);
        });
    }
    return app.exec();
}
