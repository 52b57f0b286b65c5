/*
 * Fills the plan list from the local table and the server, both paths meeting in _onGetData. A
 * server reply is not shown directly: loadFromAPI stores it and reads the table again, so the view
 * gets what the table holds. autoLoad can therefore reach the view twice, first with stored plans
 * marked unfinished, then with the server's. The feedback address and the add sheet's entries
 * stand apart from this path.
 */
#include "savingplan/home/saving_plan_home_presenter_impl.h"

#include "account/account_manager.h"
#include "core/database/db_error.h"
#include <QUrl>

#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "utils/client_settings.h"
#include "core/network/api/saving_plan_api.h"
#include "database/saving_plan_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

SavingPlanHomePresenterImpl::SavingPlanHomePresenterImpl(SavingPlanHomeView* view) : _view(view) {}

SavingPlanHomePresenterImpl::~SavingPlanHomePresenterImpl() { *_alive = false; }

QList<SavingPlan> SavingPlanHomePresenterImpl::loadFromDB() {
    QList<SavingPlan> plans;
    try {
        for (const SavingPlanDao::Ptr& row : SavingPlanDao().listAllPlans(AccountManager::instance().getLoginUserId()))
            if (row) plans.append(*row);
    } catch (const DbError& error) {
        // The rows read before the failure are still returned; autoLoad takes an empty list as a
        // reason to ask the server.
        logger::loge(QStringLiteral("SavingPlanHomePresenterImpl: the plans cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    return plans;
}

std::optional<QString> SavingPlanHomePresenterImpl::feedbackUrl() {
    // The fallback serves a missing preference only: one that is present but unusable gives none,
    // not our own page.
    const QString text = KV::getSysString(QLatin1String(kFeedbackUrlKey))
                             .value_or(ClientSettings::current().webSiteBaseUrl + QStringLiteral("feedback/saving_plan.html"));
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // Only a web address is ever opened from here.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url.toString();
}

QList<SavingPlanAddMode> SavingPlanHomePresenterImpl::addPlanModes() {
    const S& s = S::current();
    // Colours are 0xAARRGGBB: 0xFF007AFF is opaque, with red 00, green 7A and blue FF.
    return {
        {SavingsMode::custom, s.saving_plan_custom(), s.saving_plan_custom_intro(),
         QStringLiteral("assets/icons/saving_plan_custom.svg"), 0xFF007AFF},
        {SavingsMode::daily365, s.saving_plan_365(), s.saving_plan_365_intro(),
         QStringLiteral("assets/icons/saving_plan_365.svg"), 0xFFFF6150},
        {SavingsMode::weekly52, s.saving_plan_52(), s.saving_plan_52_intro(),
         QStringLiteral("assets/icons/saving_plan_52w.svg"), 0xFF8C62D1},
        {SavingsMode::reverseWeekly52, s.saving_plan_52_reverse(), s.saving_plan_52_reverse_intro(),
         QStringLiteral("assets/icons/saving_plan_52w_reverse.svg"), 0xFF6592FD},
        {SavingsMode::fixedAmount, s.saving_plan_fixed_amount(), s.saving_plan_fixed_amount_intro(),
         QStringLiteral("assets/icons/saving_plan_fixed_amount.svg"), 0xFF32ACE5},
        {SavingsMode::fixedAmount12, s.saving_plan_12m(), s.saving_plan_12m_intro(),
         QStringLiteral("assets/icons/saving_plan_12m.svg"), 0xFFFF9500},
        {SavingsMode::fixedAmount36, s.saving_plan_36m(), s.saving_plan_36m_intro(),
         QStringLiteral("assets/icons/saving_plan_36m.svg"), 0xFFFF2C55},
    };
}

void SavingPlanHomePresenterImpl::_onGetData(const QList<SavingPlan>& plans, bool finished) {
    // Both fields are set before the view is called, so a view that asks plans() or loaded()
    // meanwhile gets the new state. Once true, _loaded stays true.
    _plans = plans;
    if (finished) _loaded = true;
    if (_view) _view->onGetData(_plans, finished);
}

QCoro::Task<> SavingPlanHomePresenterImpl::autoLoad() {
    const QList<SavingPlan> plans = loadFromDB();
    // Plans stored 50 minutes after the last load count as finished and no request follows; after
    // 70 minutes they show as unfinished and the server is asked. An empty table is stale at any
    // age and is not shown first.
    const bool stale = plans.isEmpty() || functions::isExpired(QString::fromLatin1(kRefreshKey), kRefreshLifetimeMs);
    if (!plans.isEmpty()) _onGetData(plans, !stale);
    if (stale) co_await loadFromAPI();
}

QCoro::Task<> SavingPlanHomePresenterImpl::loadFromAPI() {
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await SavingPlanAPI().list(AccountManager::instance().getLoginUserId());
    const QList<SavingPlan>* fetched = result.isSuccess() ? result.dataAs<QList<SavingPlan>>() : nullptr;
    // Stays false for a failed request, a reply without a list, a refused store and a database
    // error, so all four end in onLoadFailed.
    bool stored = false;
    if (fetched) {
        SavingPlanDao::List rows;
        rows.reserve(fetched->size());
        for (const SavingPlan& plan : *fetched) rows.append(std::make_shared<SavingPlan>(plan));
        try {
            stored = SavingPlanDao().savePlans(rows);
        } catch (const DbError& error) {
            logger::loge(QStringLiteral("SavingPlanHomePresenterImpl: the plans cannot be stored: ") +
                         QString::fromUtf8(error.what()));
        }
        // Recorded only after a successful store; otherwise the old record stands and does not
        // hide the failure for an hour.
        if (stored) functions::recordExpire(QString::fromLatin1(kRefreshKey));
    }
    // Storing needs no member and finishes even when the page has gone; from here on members are
    // used.
    if (!*alive) co_return;
    if (!stored) {
        if (_view) _view->onLoadFailed();
        co_return;
    }
    _onGetData(loadFromDB(), true);
}

QCoro::Task<> SavingPlanHomePresenterImpl::onRefresh() {
    if (_loaded) co_await loadFromAPI();
    else co_await autoLoad();
}
