/*
 * Works out what the balance-sheet card shows and switches the card off. Text, bar and colour take
 * the same ratio, and only the bar caps it: 1.5 reads as 150% over a full bar. Hiding changes the
 * local switches before the server is told.
 */
#include "asset/records/balance_sheet_entry.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "asset/records/balance_sheet.h"
#include "core/config/user_api_configs.h"
#include "home/home_switch_providers.h"
#include "core/network/api/user_api.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

// Runs on its own: nobody waits for the server's answer.
QCoro::Task<> balanceSheetEntrySwitchOff(QString userId) {
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    config["assetrecord"] = 0;
    co_await UserAPI().updateConfig(userId, config);
}

}  // namespace

// Liabilities are negative money: -300 against 1000 gives 0.3. The negated test also sends NaN to
// 0.
double BalanceSheetEntry::debtRatio(double totalLiability, double totalAsset) {
    if (!(totalLiability < 0)) return 0;
    if (totalAsset > 0) return std::abs(totalLiability) / totalAsset;
    return 1;
}

double BalanceSheetEntry::debtRatio(const BalanceSheet& sheet) { return debtRatio(sheet.totalLiability, sheet.totalAsset); }

QString BalanceSheetEntry::ratioText(double ratio) { return ZTMoneyFormatter::formatPercent(ratio * 100); }

// NaN fails the test as well and gives an empty bar.
double BalanceSheetEntry::barFraction(double ratio) {
    if (!(ratio > 0)) return 0;
    return std::min(ratio, 1.0);
}

QString BalanceSheetEntry::countText(int assets, int liabilities) {
    // One asset or liability is counted in the singular ("1 asset").
    const S& s = S::current();
    return QString::number(assets) + (assets == 1 ? s.asset_summary_count_one_1() : s.asset_summary_count_1()) +
           QStringLiteral(" | ") + QString::number(liabilities) +
           (liabilities == 1 ? s.asset_summary_count_one_2() : s.asset_summary_count_2());
}

unsigned int BalanceSheetEntry::levelColor(double ratio) { return DebtRatio::getLevel(ratio).color; }

// The local switches change first, so hiding depends neither on a login nor on the request's
// success. Without a login the function ends before the request, as there is no user id to send it
// for.
void BalanceSheetEntry::hide() {
    balanceSheetSwitchProvider().set(false);
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 0);
    if (!AccountManager::instance().isLogin()) return;
    static_cast<void>(balanceSheetEntrySwitchOff(AccountManager::instance().getLoginUserId()));
}
