#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "basics/change_notifier.h"

// A feature switch of the home page that follows the user's stored switch.
// While nobody listens it holds nothing, so each read asks the stored switch
// again; while a view listens it keeps the value it was last given, which
// the settings page writes directly. The value kept belongs to the user
// logged in when it was given: another login reads its own switch.
class HomeSwitchProvider final : public ChangeNotifier {
public:
    explicit HomeSwitchProvider(std::function<bool()> stored) : _stored(std::move(stored)) {}
    bool value();
    // Stores the value for the listening views and tells them.
    void set(bool on);
    void resetForTests() { _value.reset(); }

private:
    std::function<bool()> _stored;
    std::optional<bool> _value;
    QString _userId;
};

// Asset accounts ("asseton2", on by default).
HomeSwitchProvider& assetSwitchProvider();
// Reimbursement ("baoxiaoon", off by default).
HomeSwitchProvider& baoxiaoSwitchProvider();
// Asset records ("assetrecord", off by default).
HomeSwitchProvider& balanceSheetSwitchProvider();
// Bill tags ("tagon", off by default).
HomeSwitchProvider& billTagSwitchProvider();

// The selected entry of the home navigation, by key; "bills" at first and
// kept for the life of the process.
class LeftSideIndexProvider final : public ChangeNotifier {
public:
    const QString& value() const { return _value; }
    // Tells the listeners only when the key changes.
    void set(const QString& key);
    void resetForTests() { _value = QStringLiteral("bills"); }

private:
    QString _value = QStringLiteral("bills");
};

LeftSideIndexProvider& leftSideIndexProvider();

// Every home provider back to its first state (tests).
void resetHomeProvidersForTests();
