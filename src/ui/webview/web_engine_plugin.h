#pragma once

#include <QString>
#include <QtPlugin>
#include <memory>

#include "ui/webview/web_engine.h"

class QPluginLoader;

// What the web engine's plugin gives: the engine it holds. The plugin is the
// only part of the program that links Qt WebEngine, so the engine's
// libraries, its graphics set-up and its processes cost nothing until a web
// page opens.
class WebEnginePlugin {
public:
    virtual ~WebEnginePlugin() = default;
    virtual WebEngine* engine() = 0;
};

#define ZeltoWebEnginePlugin_iid "com.varneltech.zelto.WebEnginePlugin/1"
Q_DECLARE_INTERFACE(WebEnginePlugin, ZeltoWebEnginePlugin_iid)

// The web engine of a plugin file, loaded the first time a page asks for
// it. Where the file is missing or cannot be loaded (no web engine on this
// machine), or where the engine would end the program as it starts (the
// application made without prepareApplication, the root user with the
// engine's sandbox on), it answers as an engine without a runtime: no
// version, and no controller with the reason, so the pages show that web
// pages are not supported.
class PluginWebEngine final : public WebEngine {
public:
    explicit PluginWebEngine(QString path);
    ~PluginWebEngine() override;

    QString runtimeVersion() const override;
    WebController* createController(QWidget* parent, Failure* failure) override;

    // Whether the plugin was tried, and what came of it.
    bool attempted() const { return _attempted; }
    bool loaded() const { return _engine != nullptr; }
    const QString& path() const { return _path; }

    // The plugin beside the program.
    static QString defaultPath();
    // What the engine needs of the application, set before the
    // QApplication is made: Qt WebEngine started from a plugin draws with
    // OpenGL contexts shared with the program's windows, and that sharing
    // can only be switched on before the application exists. Without it the
    // engine ends the program as its first view shows, so the plugin is not
    // loaded where it was not set.
    static void prepareApplication();
    // Installs the plugin beside the program as the pages' engine (nothing
    // is loaded yet). On a platform without a display server the engine
    // cannot start, so none is installed there.
    static void installDefault();

private:
    WebEngine* _load() const;

    QString _path;
    mutable bool _attempted = false;
    mutable QString _error;
    mutable WebEngine* _engine = nullptr;
    mutable std::unique_ptr<QPluginLoader> _loader;
};
