/*
 * Checks named calls and passes them to one handler shared by the whole process. init() stores the
 * handler, and invoke() looks at the method, then the action, then whether a handler exists. Only
 * an unknown method counts as a failure, so true does not prove that the handler ran.
 */
#include "core/platform/native_method_channel.h"

#include "utils/logger.h"

namespace {

NativeMethodChannel::Handler& channelHandler() {
    static NativeMethodChannel::Handler handler;
    return handler;
}

}  // namespace

const QString NativeMethodChannel::kChannelName = QStringLiteral("com.varneltech.zelto/zelto");
const QString NativeMethodChannel::kClickShortcut = QStringLiteral("clickShortcut");
const QString NativeMethodChannel::kActionAddSpend = QStringLiteral("com.varneltech.zelto.fltand.add_spend");
const QString NativeMethodChannel::kActionAddIncome = QStringLiteral("com.varneltech.zelto.fltand.add_income");
const QString NativeMethodChannel::kActionStatics = QStringLiteral("com.varneltech.zelto.fltand.statics");
const QString NativeMethodChannel::kNotImplemented = QStringLiteral("Not implemented");
const QString NativeMethodChannel::kActivate = QStringLiteral("activate");

const QStringList& NativeMethodChannel::shortcutActions() {
    // Copied from the constants above on the first call, so a static initializer in another file
    // must not call this: the constants might not be built yet.
    static const QStringList actions = {kActionAddSpend, kActionAddIncome, kActionStatics};
    return actions;
}

bool NativeMethodChannel::init(Handler handler) {
    if (!handler) {
        logger::loge(QStringLiteral("NativeMethodChannel: no handler to install"));
        return false;
    }
    // A later call replaces the handler installed before.
    channelHandler() = std::move(handler);
    return true;
}

bool NativeMethodChannel::hasHandler() { return static_cast<bool>(channelHandler()); }

bool NativeMethodChannel::invoke(const QString& method, const QString& argument, QString* error) {
    if (method == kActivate) {
        // Any argument given is dropped, and without a handler the call still succeeds, silently.
        if (channelHandler()) channelHandler()(method, QString());
        return true;
    }
    if (method != kClickShortcut) {
        // The only place that writes *error; on the other paths the caller's string keeps its
        // value.
        if (error) *error = kNotImplemented;
        return false;
    }
    if (!shortcutActions().contains(argument)) {
        logger::logd(QStringLiteral("NativeMethodChannel: unknown shortcut action ignored"));
        return true;
    }
    if (!channelHandler()) {
        logger::logd(QStringLiteral("NativeMethodChannel: no handler yet, shortcut dropped"));
        return true;
    }
    channelHandler()(method, argument);
    return true;
}

void NativeMethodChannel::resetForTests() { channelHandler() = {}; }
