#pragma once

#include <QString>
#include <functional>
#include <memory>

class MainApp;
class MainWindow;

// The start-up sequence of the program, in its order: the services
// (preferences, account, configuration and money separators, the SQLite
// engine, the proxy, the database and the current book), the locale, the
// window, and the interface tree (frame-rate overlay, toast layer, the
// application). Each step writes a "Start-up: " debug line as it begins.
class AppMain {
public:
    struct Options {
        // Asked when the database file could not be opened: whether to go on
        // (with a new database). Without one, start-up goes on without it.
        std::function<bool()> offerNewDatabase;
    };

    explicit AppMain(Options options = {});
    ~AppMain();

    // Runs the sequence. False when the person chose to quit.
    bool start();

    MainWindow* window() const { return _window.get(); }
    MainApp* app() const { return _app; }

private:
    Options _options;
    std::unique_ptr<MainWindow> _window;
    MainApp* _app = nullptr;
};
