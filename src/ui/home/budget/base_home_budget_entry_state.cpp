/*
 * Keeps a home budget entry in step with shared providers. A refresh request, a new period or a
 * change of the enable state calls _loadData, which loads into homeBudgetDataProvider; that
 * provider's listener then runs build, which hides the entry or passes the set to buildContent.
 */
#include "ui/home/budget/base_home_budget_entry_state.h"

#include <QTimer>

#include "core/eventbus/event_names.h"
#include "home/home_budget_data_provider.h"
#include "home/home_budget_loader.h"
#include "home/home_budget_refresh_provider.h"
#include "home/home_time_provider.h"
#include "utils/crash/catcher.h"
#include "utils/logger.h"

BaseHomeBudgetEntryState::BaseHomeBudgetEntryState(QWidget* parent) : QWidget(parent) {
    setVisible(false);
    initState();
    _refreshListener = homeBudgetRefreshProvider().addListener([this] {
        logger::logd(QStringLiteral("home budget: reload asked"));
        _loadData();
    });
    const auto periodOrSwitch = [this] {
        logger::logd(QStringLiteral("=========Mobile Budget Provider 刷新预算 date=") + homeTimeProvider().value().getValue() +
                     QStringLiteral(" isEnabled=") + (homeBudgetEnableProvider().value() ? QStringLiteral("true")
                                                                                         : QStringLiteral("false")));
        _loadData();
    };
    _timeListener = homeTimeProvider().addListener(periodOrSwitch);
    _enableListener = homeBudgetEnableProvider().addListener(periodOrSwitch);
    _dataListener = homeBudgetDataProvider().addListener([this] { build(); });
    // The first load runs once the entry has been laid out.
    QTimer::singleShot(0, this, [this] { _loadData(); });
    // Shows a set the provider may already hold. Waiting for the event loop lets the constructors
    // of derived classes finish first, and having `this` as context cancels the call if the entry
    // is destroyed before.
    QTimer::singleShot(0, this, [this] { build(); });
}

BaseHomeBudgetEntryState::~BaseHomeBudgetEntryState() {
    homeBudgetRefreshProvider().removeListener(_refreshListener);
    homeTimeProvider().removeListener(_timeListener);
    homeBudgetEnableProvider().removeListener(_enableListener);
    homeBudgetDataProvider().removeListener(_dataListener);
    // Comes after this entry's own data listener is removed, so the entry no longer counts as a
    // watcher.
    homeBudgetDataProvider().dropWhenUnwatched();
}

void BaseHomeBudgetEntryState::_loadData() {
    // The period is read at the time of the call, so each reload uses the current one.
    Catcher::guard(HomeBudgetLoader::loadInto(homeBudgetDataProvider(), homeBudgetEnableProvider(),
                                              homeTimeProvider().value()));
}

void BaseHomeBudgetEntryState::build() {
    _set = homeBudgetDataProvider().value();
    // Without a set the entry only hides. build never makes it visible again itself; that is left
    // to buildContent.
    if (!_set) {
        setVisible(false);
        return;
    }
    buildContent(*_set);
}

std::optional<BaseState::EventMap> BaseHomeBudgetEntryState::initEventBus() {
    EventMap map;
    // Starts no load itself: one follows through the enable listener when that provider gives
    // notice.
    map.emplace_back(QString(EventNames::bookSwitch), handler([](const QVariant&) { homeBudgetEnableProvider().reload(); }));
    return map;
}
