#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/saving_plan.h"

// The view of the saving plan list.
class SavingPlanHomeView {
public:
    virtual ~SavingPlanHomeView() = default;
    // The plans to show; `finished`: no server load follows, so the refresh
    // spinner ends.
    virtual void onGetData(const QList<SavingPlan>& plans, bool finished) = 0;
    // A server load failed: the spinner ends, the list stays.
    virtual void onLoadFailed() = 0;
};

// One entry of the add sheet: a mode with its title, introduction,
// picture and colour.
struct SavingPlanAddMode {
    SavingsMode mode;
    QString title;
    QString intro;
    QString picture;
    QRgb color;
};

// The saving plan list: the local table first, the server when the table is
// empty or the last server load ("SavingPlanListRefresh") is over an hour
// old, and straight to the server on a refresh once loaded.
class SavingPlanHomePresenterImpl {
public:
    static constexpr qint64 kRefreshLifetimeMs = 3600000;
    static constexpr const char* kRefreshKey = "SavingPlanListRefresh";

    explicit SavingPlanHomePresenterImpl(SavingPlanHomeView* view);
    ~SavingPlanHomePresenterImpl();
    SavingPlanHomePresenterImpl(const SavingPlanHomePresenterImpl&) = delete;
    SavingPlanHomePresenterImpl& operator=(const SavingPlanHomePresenterImpl&) = delete;

    // The logged-in user's plans by sort, newest first, with saved amounts.
    static QList<SavingPlan> loadFromDB();
    // The seven modes a new plan can have, in the add sheet's order
    // (flexible, 365 days, 52 weeks, 52 weeks reverse, fixed amount, 12 and
    // 36 months); the random mode is not offered.
    static QList<SavingPlanAddMode> addPlanModes();
    // The preference with the address of the saving plans' feedback page.
    static constexpr const char* kFeedbackUrlKey = "saving_plan_feedback_url";
    // The feedback page: the preference, else our web site's page; none
    // unless it is an http or https address.
    static std::optional<QString> feedbackUrl();
    QCoro::Task<> autoLoad();
    QCoro::Task<> loadFromAPI();
    // The refresh button and pull-to-refresh.
    QCoro::Task<> onRefresh();

    bool loaded() const { return _loaded; }
    const QList<SavingPlan>& plans() const { return _plans; }

private:
    void _onGetData(const QList<SavingPlan>& plans, bool finished);

    SavingPlanHomeView* _view;
    QList<SavingPlan> _plans;
    bool _loaded = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
