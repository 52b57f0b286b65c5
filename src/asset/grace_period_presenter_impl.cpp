/*
 * Supplies the interest-free period entry with its cards and texts, and saves which cards it
 * shows. Loading yields nothing while the feature is switched off, and saving or switching off
 * sends the same refresh event so that listeners can load again. Card choices are stored locally,
 * while the feature switch goes to the server first and is changed locally only after that
 * succeeds.
 */
#include "asset/grace_period_presenter_impl.h"

#include <nlohmann/json.hpp>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/user_api.h"
#include "database/asset_dao.h"
#include "database/grace_period_disable_dao.h"
#include "generated/l10n/s.h"
#include "home/home_switch_providers.h"
#include "settings/settings_presenter_impl.h"
#include "utils/logger.h"

std::optional<QList<GracePeriod>> GracePeriodPresenterImpl::load() {
    // None stands for a disabled feature or a failed read; an enabled feature without cards gives
    // an empty list.
    if (!UserApiConfigs::isGracePeriodEnabled()) return std::nullopt;
    try {
        return AssetDao().loadGracePeriodList();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("loading the grace periods failed: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

const GracePeriod* GracePeriodPresenterImpl::bestCard(const QList<GracePeriod>& list) {
    for (const GracePeriod& row : list)
        if (row.show) return &row;
    return nullptr;
}

QString GracePeriodPresenterImpl::getStateDate(const CreditInfo& credit, const QDate& today) {
    const S& s = S::current();
    const QString payDate = credit.payDate.value_or(QString());
    const int n = CreditInfo::getPayDateInt(payDate);
    int repayDay = n;
    if (CreditInfo::isLaterPayDate(credit.payDate)) {
        // The statement day of this month (rolling over like a calendar)
        // plus N days.
        const QDate first(today.year(), today.month(), 1);
        // Only the day of the month is kept. Statement day 20 with n = 20 gives 10 in April (30
        // days) but 12 in a 28-day February, which is why today is needed.
        repayDay = first.addDays(credit.statedate - 1).addDays(n).day();
    }
    // Pads to two digits, so 5 becomes "05".
    const auto two = [](int day) { return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')); };
    return s.account_state_date_short() + QStringLiteral(" ") + two(credit.statedate) + QStringLiteral(" ") +
           s.account_pay_date_short() + QStringLiteral(" ") + two(repayDay);
}

QString GracePeriodPresenterImpl::daysText(const GracePeriod& row) {
    const S& s = S::current();
    const QString days = s.common_money_space() + s.register_day_suffix();
    // The unit follows both numbers: current 12 and max 50 give 12 and 50, each with the day
    // suffix, separated by a slash.
    return QString::number(row.current) + days + QStringLiteral("/") + QString::number(row.max) + days;
}

bool GracePeriodPresenterImpl::saveConfigs(const QList<GracePeriod>& list) {
    GracePeriodDisableDao::List rows;
    for (const GracePeriod& row : list) {
        // Only the cards switched off get a row; a shown card is known by having none.
        if (row.show) continue;
        auto off = std::make_shared<GracePeriodDisable>();
        off->id = row.asset.assetId;
        rows.append(off);
    }
    try {
        SqliteTransaction transaction(BaseDaoCore::database());
        GracePeriodDisableDao().saveAll(rows, true);
        transaction.commit();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("saving the grace-period cards failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    // Sent after the commit, so a listener that loads at once reads the new choice. A failed save
    // returns earlier and sends nothing.
    eventBus().sendEvent(EventNames::gracePeriodRefresh);
    return true;
}

QCoro::Task<bool> GracePeriodPresenterImpl::switchOff() {
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    config["graceperiod"] = false;
    const APIResult result = co_await UserAPI().updateConfig(AccountManager::instance().getLoginUserId(), config);
    // A refusal changes nothing locally, which keeps this device in step with the server.
    if (!result.isSuccess()) co_return false;
    UserApiConfigs::updateUserSwitch(QStringLiteral("graceperiod"), 0);
    // The settings page's switch and the asset list's entry follow the
    // same state.
    gracePeriodSwitchProvider().set(false);
    // Comes last, because listeners that react by loading check the switch that was updated above.
    eventBus().sendEvent(EventNames::gracePeriodRefresh);
    co_return true;
}
