#include <QApplication>

#include "core/app_startup.h"
#include "generated/l10n/app_localization_delegate.h"
#include "generated/l10n/s.h"
#include "ui/base/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelto"));
    QApplication::setOrganizationName(QStringLiteral("Zelto"));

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
