#include "ui/base/main_app.h"

#include "core/locale/language_manager.h"
#include "core/theme/theme_helper.h"
#include "ui/base/language_applier.h"
#include "ui/base/main_app_widget.h"
#include "ui/base/main_window.h"
#include "ui/base/navigator.h"
#include "ui/theme/theme_applier.h"

MainApp::MainApp(MainWindow* window) : QObject(window), _window(window) {
    _theme = std::make_unique<ThemeApplier>(window);
    _language = std::make_unique<LanguageApplier>();
    _view = new MainAppWidget();
    window->navigator()->setHomePage(_view);
    _view->initState();
    connect(&ThemeProvider::instance(), &ThemeProvider::changed, this, &MainApp::build);
    // The faces change before the widgets are told of the new language.
    connect(_language.get(), &LanguageApplier::catalogLoaded, this, [this] { _theme->followLanguage(); });
    // After the language applier's own connection: the new catalog is loaded.
    connect(&LanguageProvider::instance(), &LanguageProvider::changed, this, &MainApp::build);
}

MainApp::~MainApp() = default;

MainAppWidget* MainApp::view() const { return _view; }

void MainApp::build() {
    if (_view) _view->build();
}
