/*
 * Builds the navigation lists for the wide column and the phone drawer as key, title and icon.
 * Both builders append in display order and take the icon from iconOf(), so a new key needs a line
 * there as well as in the lists. Titles are read from S::current() at each call, so a list already
 * built keeps its texts.
 */
#include "home/left_side_entries.h"

#include "generated/l10n/s.h"

namespace left_side {

QString iconOf(const QString& key) {
    if (key == kBills) return QStringLiteral("assets/nav/nav_home.svg");
    if (key == kAssets) return QStringLiteral("assets/nav/nav_asset.svg");
    if (key == kBaoxiao) return QStringLiteral("assets/nav/nav_baoxiao.svg");
    if (key == kBudgets) return QStringLiteral("assets/nav/nav_budget.svg");
    if (key == kSearch) return QStringLiteral("assets/nav/nav_search.svg");
    if (key == kCards) return QStringLiteral("assets/nav/nav_card.svg");
    if (key == kFeedback) return QStringLiteral("assets/nav/nav_guide.svg");
    if (key == kSettings) return QStringLiteral("assets/nav/nav_settings.svg");
    if (key == kInstallRepeat) return QStringLiteral("assets/nav/nav_repeat.svg");
    if (key == kSavingPlan) return QStringLiteral("assets/nav/nav_saving.svg");
    // A key without a line above, such as kStats, gets an empty string.
    return QString();
}

QList<Entry> pcEntries(bool loggedIn, bool assetOn, bool baoxiaoOn, bool tablet) {
    const S& s = S::current();
    QList<Entry> out;
    // Row order is call order. Logged out with the assets switch off and no tablet, the column is
    // bills, budgets, settings, even with baoxiaoOn set.
    auto add = [&out](const QString& key, const QString& title) { out.append({key, title, iconOf(key)}); };
    add(kBills, s.home_page());
    if (assetOn) add(kAssets, s.asset_title_short());
    add(kBudgets, s.budget_manage_title_short());
    if (loggedIn && baoxiaoOn) add(kBaoxiao, s.baoxiao());
    if (tablet) add(kSearch, s.common_search());
    if (loggedIn) add(kCards, s.card_manage_title_short());
    if (loggedIn) add(kInstallRepeat, s.repeattask_installment_title_short());
    if (loggedIn) add(kSavingPlan, s.saving_plan_short());
    add(kSettings, s.common_setting());
    return out;
}

QList<Entry> mobileEntries(bool loggedIn, bool baoxiaoOn) {
    const S& s = S::current();
    QList<Entry> out;
    auto add = [&out](const QString& key, const QString& title) { out.append({key, title, iconOf(key)}); };
    add(kBudgets, s.budget_manage_title());
    if (loggedIn && baoxiaoOn) add(kBaoxiao, s.baoxiao_title());
    add(kSearch, s.search_title());
    // Unlike in the column, cards appear here without a login.
    add(kCards, s.card_manage_title());
    if (loggedIn) add(kInstallRepeat, s.repeattask_installment_title());
    if (loggedIn) add(kSavingPlan, s.saving_plan());
    add(kFeedback, s.feedback_title());
    add(kSettings, s.title_settings_about());
    return out;
}

}  // namespace left_side
