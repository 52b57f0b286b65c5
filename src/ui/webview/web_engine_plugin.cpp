#include "ui/webview/web_engine_plugin.h"

#include <QFileInfo>
#include <QPluginLoader>

#include "utils/logger.h"
#include "utils/program_files.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The engine's sandbox refuses to start for the root user and then ends the
// whole process; only a user who turned the sandbox off runs it as root.
bool runsAsRootWithSandbox() {
#ifdef Q_OS_UNIX
    if (::geteuid() != 0) return false;
    if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0) return false;
    return !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' ')).contains(QLatin1String("--no-sandbox"));
#else
    return false;
#endif
}

}  // namespace

PluginWebEngine::PluginWebEngine(QString path) : _path(std::move(path)) {}

// The plugin stays loaded for the life of the process: the engine's
// libraries cannot be unloaded once started.
PluginWebEngine::~PluginWebEngine() = default;

WebEngine* PluginWebEngine::_load() const {
    if (_attempted) return _engine;
    _attempted = true;
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        _error = QStringLiteral("the application was started without shared OpenGL contexts");
    } else if (runsAsRootWithSandbox()) {
        _error = QStringLiteral("the web engine's sandbox does not run as root, and the engine would end the program "
                                "(QTWEBENGINE_DISABLE_SANDBOX=1 runs it without its sandbox)");
    } else if (!QFileInfo::exists(_path)) {
        _error = QStringLiteral("No web engine plugin at %1").arg(_path);
    } else {
        _loader = std::make_unique<QPluginLoader>(_path);
        QObject* instance = _loader->instance();
        auto* plugin = qobject_cast<WebEnginePlugin*>(instance);
        if (plugin) _engine = plugin->engine();
        if (!_engine) {
            _error = instance ? QStringLiteral("%1 is not a web engine plugin").arg(_path) : _loader->errorString();
            if (instance) _loader->unload();
        }
    }
    logger::logd(_engine ? QStringLiteral("Web engine: loaded %1").arg(_path)
                         : QStringLiteral("Web engine: unavailable (%1)").arg(_error));
    return _engine;
}

QString PluginWebEngine::runtimeVersion() const {
    WebEngine* engine = _load();
    return engine ? engine->runtimeVersion() : QString();
}

WebController* PluginWebEngine::createController(QWidget* parent, Failure* failure) {
    if (WebEngine* engine = _load()) return engine->createController(parent, failure);
    if (failure) *failure = {QStringLiteral("unavailable"), _error};
    return nullptr;
}

QString PluginWebEngine::defaultPath() {
    const QString name = QStringLiteral("zelto-webengine.so");
    const QString found = ProgramFiles::find(name);
    // Without one, where a build keeps it, so that the message names a place.
    return found.isEmpty() ? ProgramFiles::candidates(name).first() : found;
}

void PluginWebEngine::prepareApplication() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

void PluginWebEngine::installDefault() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        logger::logd(QStringLiteral("Web engine: not started on the %1 platform").arg(platform));
        return;
    }
    static PluginWebEngine engine(defaultPath());
    WebEngine::install(&engine);
}
