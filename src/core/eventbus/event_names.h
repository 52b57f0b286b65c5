#pragma once

#include <QLatin1String>

// Every event name posted on the EventBus, with its argument.
namespace EventNames {

inline constexpr QLatin1String accountChange("account.change");                    // bool: logged in
inline constexpr QLatin1String accountRefresh("account.refresh");                  // bool: logged in
inline constexpr QLatin1String accountSetPwdSuccess("account.setpwd.success");     // none
inline constexpr QLatin1String assetDelete("asset.delete");                        // the deleted Asset
inline constexpr QLatin1String assetDetailChangeSingle("asset.detail_change_single");  // an Asset, or none
inline constexpr QLatin1String assetRefreshDebtLocal("asset.refresh_debt_local");  // int: debt or loan sub-type
inline constexpr QLatin1String assetRefreshForce("asset.refresh_force");           // none
inline constexpr QLatin1String assetRefreshLocal("asset.refresh_local");           // none
inline constexpr QLatin1String assetSubmit("asset.submit");                        // the saved Asset
inline constexpr QLatin1String assetTrendRefresh("asset_trend.refresh");           // qint64: asset id
inline constexpr QLatin1String billAdd("bill.add");                                // the new Bill
inline constexpr QLatin1String billBaoxiaoChange("bill.baoxiao_change");           // none
inline constexpr QLatin1String billDelete("bill.delete");                          // the deleted Bill
inline constexpr QLatin1String billEdit("bill.edit");                              // the edited Bill
inline constexpr QLatin1String billMainRefreshLocal("bill.main_refresh_local");    // none
inline constexpr QLatin1String billMainRefreshUi("bill.main_refresh_ui");          // none
inline constexpr QLatin1String billOnSyncSuccess("bill.on_sync_success");          // [int]: bills moved
inline constexpr QLatin1String bookDelete("book.delete");                          // [qint64]: book id
inline constexpr QLatin1String bookRangeChanged("book.rangechanged");              // none
inline constexpr QLatin1String bookSubmit("book.submit");                          // the saved Book
inline constexpr QLatin1String bookSwitch("book.switch");                          // none
inline constexpr QLatin1String bookRefreshLocal("book_refresh_local");             // none, or [int]: visibility
inline constexpr QLatin1String cardSubmit("card.submit");                          // none
inline constexpr QLatin1String categoryDelete("category.delete");                  // [id, type]
inline constexpr QLatin1String categoryReorder("category.reorder");                // int: category type
inline constexpr QLatin1String categoryUpdate("category.update");                  // int: category type
inline constexpr QLatin1String currencySelectChange("currency.select_change");     // none
inline constexpr QLatin1String gracePeriodRefresh("grace_period.refresh");         // none
inline constexpr QLatin1String installRefreshDetails("install_refresh_details");   // the saved Installment
inline constexpr QLatin1String installRefreshLoc("install_refresh_loc");           // none
inline constexpr QLatin1String moneyColorSwitch("money_color_switch");             // bool: the new value
inline constexpr QLatin1String repeatTaskRefreshLoc("repeattask_refresh_loc");     // none
inline constexpr QLatin1String wechatAuthCallback("wechat_auth_callback");         // [code, state]

}  // namespace EventNames
