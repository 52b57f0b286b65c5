/*
 * Brings the program up step by step: services first, then the locale's catalogue, the window and
 * what it holds. `window` and `app` return null until `start` has built them.
 */
#include "ui/base/app_main.h"

#include "core/app_startup.h"

#include <exception>

#include "core/kv/kv.h"
#include "core/locale/language_manager.h"
#include "generated/l10n/app_localization_delegate.h"
#include "ui/base/fps_overlay.h"
#include "ui/base/home_window.h"
#include "ui/base/main_app.h"
#include "ui/base/main_window.h"
#include "ui/base/navigator.h"
#include "utils/logger.h"

namespace {

void logAppMainStep(const char* name) { logger::logd(QStringLiteral("Start-up: ") + QLatin1String(name)); }

// "enable_fps" holds 1; any other value, or another kind, leaves it off.
bool fpsSwitchedOn() {
    try {
        return KV::getSysInt(FpsOverlay::kEnableFpsKey).value_or(0) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

AppMain::AppMain(Options options) : _options(std::move(options)) {}

AppMain::~AppMain() {
    _app = nullptr;
    _window.reset();
}

bool AppMain::start() {
    AppStartup::run();
    // A failed database stops the start only when `offerNewDatabase` is set and returns false. No
    // window has been made at this point, so none has to be closed.
    if (AppStartup::databaseStatus().state == DbOpenStatus::State::Failed && _options.offerNewDatabase &&
        !_options.offerNewDatabase())
        return false;

    logAppMainStep("locale");
    loadCatalogFor(LanguageManager::getCurrentLocaleNoneNull());

    logAppMainStep("window");
    _window = std::make_unique<MainWindow>();
    AppLocalizationDelegate::installHost(_window.get());
    HomeWindow::initWindow(_window.get());

    logAppMainStep("interface tree");
    auto* fps = new FpsOverlay(_window.get(), _window.get());
    // Registered before MainApp is built, so that code running during its construction can already
    // find the overlay.
    fpsOverlayKey() = fps;
    fps->setOverlayEnabled(fpsSwitchedOn());
    _app = new MainApp(_window.get());
    return true;
}
