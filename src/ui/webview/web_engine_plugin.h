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
// machine), it answers as an engine without a runtime: no version, and no
// controller with the loader's reason, so the pages show that web pages are
// not supported.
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
