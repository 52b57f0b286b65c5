#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "core/app_startup.h"
#include "core/instance_lock.h"
#include "generated/l10n/app_localization_delegate.h"
#include "generated/l10n/s.h"
#include "ui/base/main_window.h"
#include "utils/app_paths.h"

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

    MainWindow window;
    AppLocalizationDelegate::installHost(&window);
    window.show();
    return app.exec();
}
