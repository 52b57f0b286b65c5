#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "module.h"

class Outbox;
class ServerState;
struct ServerOptions;

// The server's modules by path.
class ModuleRegistry {
public:
    // Every module of the server: the one place where modules are listed.
    // They keep what they store in `state`, send their messages to people
    // through `outbox` (both outlive them) and read the time from `clock`
    // (ms since the epoch).
    static ModuleRegistry withAllModules(ServerState& state, const ServerOptions& options, Outbox& outbox,
                                         std::function<qint64()> clock);

    // Adds a module; a path claimed twice is a programming error and aborts.
    void add(std::unique_ptr<Module> module);
    // The module of the path, or nullptr. A claimed path that ends in "/"
    // also takes the paths below it.
    Module* find(const QString& path) const;
    void resetAll();
    // Every path with what a request to it reads, for `zelto-server
    // --routes`: [{"path", "signed" (a signed API call), "fields"}], in the
    // order the modules were added. A path ending in "/" takes any name
    // below it.
    nlohmann::ordered_json routes() const;
    // Module::beforeRequest of every module, in the order they were added.
    void beforeRequest(const QString& uid) const;

private:
    std::vector<std::unique_ptr<Module>> _modules;
    QHash<QString, Module*> _byPath;
};
