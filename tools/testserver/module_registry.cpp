/*
 * Builds the server's modules, owns them and finds the one that answers a path. The modules sit in
 * a vector in the order they were added, which is also the order of their hooks, resets and route
 * listing; a hash beside it maps each claimed path to a plain pointer into that vector. Modules
 * that book bills share the sync module through such pointers, so the registry must outlive every
 * call into them.
 */
#include "module_registry.h"

#include <cstdio>
#include <cstdlib>

#include "account_module.h"
#include "app_picture_module.h"
#include "book_cover_module.h"
#include "asset_line_module.h"
#include "asset_module.h"
#include "avatar_module.h"
#include "baoxiao_module.h"
#include "bill_module.h"
#include "book_module.h"
#include "budget_module.h"
#include "card_module.h"
#include "category_module.h"
#include "client_module.h"
#include "common_module.h"
#include "config_kit_module.h"
#include "crash_service_module.h"
#include "currency_logo_module.h"
#include "currency_module.h"
#include "import_module.h"
#include "installment_module.h"
#include "ping_module.h"
#include "server_options.h"
#include "repeat_task_module.h"
#include "saving_module.h"
#include "storage_module.h"
#include "sync_module.h"
#include "tag_module.h"
#include "user_module.h"
#include "wechat_connect_module.h"

// The modules live on the heap, so the plain pointers handed around here stay valid when the
// registry is returned and its vector changes hands. The order of the add calls matters: it
// becomes the order of beforeRequest and routes.
ModuleRegistry ModuleRegistry::withAllModules(ServerState& state, const ServerOptions& options, Outbox& outbox,
                                              std::function<qint64()> clock) {
    ModuleRegistry registry;
    registry.add(std::make_unique<PingModule>());
    auto sync = std::make_unique<SyncModule>(state, clock, options.syncPageSize);
    // Taken before the move below, which leaves `sync` empty. The modules that book or look up
    // bills get this pointer and do not own it.
    SyncModule* bills = sync.get();
    registry.add(std::move(sync));
    // One module per API class of the client.
    // WeChat's QR sign-in page hands out the codes the account module takes.
    auto wechat = std::make_shared<WeChatGrants>(clock);
    // The account module and the WeChat page module added last hold the same grants object, so a
    // code handed out by one can be known to the other. Two separate objects would break the
    // sign-in.
    registry.add(std::make_unique<AccountModule>(state, outbox, clock, options.codeDigestText, wechat));
    registry.add(std::make_unique<UserModule>(state));
    registry.add(std::make_unique<ClientModule>(state));
    registry.add(std::make_unique<CommonModule>(state));
    registry.add(std::make_unique<BookModule>(state, clock, bills));
    registry.add(std::make_unique<CategoryModule>(state, bills));
    registry.add(std::make_unique<TagModule>(state, clock));
    registry.add(std::make_unique<CurrencyModule>(state));
    registry.add(std::make_unique<CardModule>(state));
    registry.add(std::make_unique<BudgetModule>(state));
    registry.add(std::make_unique<AssetLineModule>(state));
    registry.add(std::make_unique<AssetModule>(
        state, [bills](const QString& uid, const nlohmann::ordered_json& bill) { bills->bookBill(uid, bill); }, bills));
    registry.add(std::make_unique<BaoxiaoModule>(state, bills));
    registry.add(std::make_unique<BillModule>(state, bills));
    registry.add(std::make_unique<ImportModule>(state, bills, options.import));
    // The module knows nothing of the sync module: it hands each bill to this callback, which
    // books it there, so that the bill sync delivers it.
    registry.add(std::make_unique<InstallmentModule>(
        state, [bills](const QString& uid, const nlohmann::ordered_json& bill) { bills->bookBill(uid, bill); },
        clock));
    auto repeat = std::make_unique<RepeatTaskModule>(
        state, clock, [bills](const QString& uid, const nlohmann::ordered_json& bill) { bills->bookBill(uid, bill); });
    RepeatTaskModule* repeats = repeat.get();
    // Ties the two modules in a circle: the sync module calls the repeat tasks, and these book
    // their bills back into the sync module. Neither owns the other; both are held by the
    // registry, which keeps the circle free of a leak.
    bills->setBeforePull([repeats](const QString& uid) { repeats->runDueFor(uid); });
    registry.add(std::move(repeat));
    // Savings also need to take a bill back, hence a second callback that drops it by its id.
    registry.add(std::make_unique<SavingModule>(
        state, [bills](const QString& uid, const nlohmann::ordered_json& bill) { bills->bookBill(uid, bill); },
        [bills](const QString& uid, qint64 id) { bills->dropBill(uid, id); }));
    // The services beside the API.
    registry.add(std::make_unique<CrashServiceModule>(state, options.crashAppSecret));
    registry.add(std::make_unique<ConfigKitModule>(state));
    registry.add(std::make_unique<StorageModule>(state, clock));
    registry.add(std::make_unique<AvatarModule>());
    registry.add(std::make_unique<AppPictureModule>());
    registry.add(std::make_unique<BookCoverModule>());
    registry.add(std::make_unique<CurrencyLogoModule>());
    registry.add(std::make_unique<WeChatConnectModule>(wechat));
    return registry;
}

void ModuleRegistry::add(std::unique_ptr<Module> module) {
    for (const QString& path : module->paths()) {
        // Without this check the later module would silently replace the earlier one in the hash
        // and take over its requests.
        if (_byPath.contains(path)) {
            std::fprintf(stderr, "zelto-server: path %s is claimed twice\n", qPrintable(path));
            std::abort();
        }
        // The pointer is stored while `module` still owns the object; after the move at the end it
        // would be null. The object itself does not move, so the entry stays good when the vector
        // grows.
        _byPath.insert(path, module.get());
    }
    _modules.push_back(std::move(module));
}

void ModuleRegistry::beforeRequest(const QString& uid) const {
    for (const auto& module : _modules) module->beforeRequest(uid);
}

Module* ModuleRegistry::find(const QString& path) const {
    // An exact claim wins over a prefix, so a module may claim "files/list" while another takes
    // the rest of "files/".
    if (Module* exact = _byPath.value(path, nullptr)) return exact;
    // A claimed path ending in "/" takes every path below it.
    for (auto it = _byPath.cbegin(); it != _byPath.cend(); ++it)
        if (it.key().endsWith(QLatin1Char('/')) && path.startsWith(it.key()) && path.size() > it.key().size())
            return it.value();
    // Reached when nothing claims the path. With "files/" claimed, "files/a.png" is found above,
    // but "files" without the slash ends here.
    return nullptr;
}

// Both lists start as arrays, so a path that reads no fields shows [] and not null.
nlohmann::ordered_json ModuleRegistry::routes() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& module : _modules) {
        for (const QString& path : module->paths()) {
            nlohmann::ordered_json fields = nlohmann::ordered_json::array();
            for (const QString& field : module->fieldsOf(path)) fields.push_back(field.toStdString());
            // Three pairs that each begin with a text make the library build an object, with its
            // keys in this order.
            list.push_back({{"path", path.toStdString()}, {"signed", module->signedApi()}, {"fields", fields}});
        }
    }
    return list;
}

void ModuleRegistry::resetAll() {
    // Clears what the modules hold; the modules and their paths stay registered.
    for (const auto& module : _modules) module->reset();
}
