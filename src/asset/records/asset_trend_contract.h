#pragma once

// The view of the asset trend page.
class IAssetTrendView {
public:
    virtual ~IAssetTrendView() = default;
    // The refresh button's spinner starts (true) or stops (false).
    virtual void showRefreshing(bool refreshing) = 0;
    // The loading flag changed; the date-step bar does not step while set.
    virtual void onLoadingChanged(bool loading) = 0;
    // The sheet list changed: rebuild.
    virtual void onSheetsChanged() = 0;
};
