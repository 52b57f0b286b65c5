#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "module.h"

class ServerState;
struct ServerOptions;

// The server's modules by path.
class ModuleRegistry {
public:
    // Every module of the server: the one place where modules are listed.
    // They keep what they store in `state`, which outlives them.
    static ModuleRegistry withAllModules(ServerState& state, const ServerOptions& options);

    // Adds a module; a path claimed twice is a programming error and aborts.
    void add(std::unique_ptr<Module> module);
    // The module of the path, or nullptr. A claimed path that ends in "/"
    // also takes the paths below it.
    Module* find(const QString& path) const;
    void resetAll();

private:
    std::vector<std::unique_ptr<Module>> _modules;
    QHash<QString, Module*> _byPath;
};
