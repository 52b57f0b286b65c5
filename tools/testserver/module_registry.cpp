#include "module_registry.h"

#include <cstdio>
#include <cstdlib>

#include "ping_module.h"
#include "sync_module.h"

ModuleRegistry ModuleRegistry::withAllModules() {
    ModuleRegistry registry;
    registry.add(std::make_unique<PingModule>());
    registry.add(std::make_unique<SyncModule>());
    return registry;
}

void ModuleRegistry::add(std::unique_ptr<Module> module) {
    for (const QString& path : module->paths()) {
        if (_byPath.contains(path)) {
            std::fprintf(stderr, "zelto-testserver: path %s is claimed twice\n", qPrintable(path));
            std::abort();
        }
        _byPath.insert(path, module.get());
    }
    _modules.push_back(std::move(module));
}

Module* ModuleRegistry::find(const QString& path) const { return _byPath.value(path, nullptr); }

void ModuleRegistry::resetAll() {
    for (const auto& module : _modules) module->reset();
}
