#pragma once

#include <optional>

// The tips card of the asset trend page: kind 3 while a finished debt or
// loan without finish date was seen and the user has not acknowledged the
// tip ("asset_trend_tipsv4_3").
class AssetTrendTips {
public:
    static constexpr const char* kAcknowledgedKey = "asset_trend_tipsv4_3";
    static constexpr int kDebtLoanNoFinishDate = 3;

    static std::optional<int> tipKind(bool debtLoanWithoutFinishDate);
    // "Got it": the card goes away for good.
    static void acknowledge();
};
