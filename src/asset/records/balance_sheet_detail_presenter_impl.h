#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "asset/records/asset_trend_data_loader.h"
#include "bean/filter/date_filter.h"
#include "core/eventbus/base_state.h"

// One month's balance sheet on its detail page. On "asset_trend.refresh"
// the month is loaded again from the local table while the changed asset's
// row shows a spinner; a month the loader has no sheet for (the current
// one) keeps its sheet.
class BalanceSheetDetailPresenterImpl : public BaseState {
public:
    BalanceSheetDetailPresenterImpl(DateFilter month, BalanceSheetPtr sheet, std::function<void()> onChanged = {});
    ~BalanceSheetDetailPresenterImpl() override;

    std::optional<EventMap> initEventBus() override;
    void detach() { _onChanged = {}; }

    const DateFilter& dateFilter() const { return _dateFilter; }
    const BalanceSheetPtr& sheet() const { return _sheet; }
    // The asset whose row shows a spinner, or none.
    std::optional<qint64> loadingAssetId() const { return _loadingAssetId; }

    QCoro::Task<> _loadBalanceSheetFromDB(qint64 assetId);

private:
    void _changed();

    DateFilter _dateFilter;
    BalanceSheetPtr _sheet;
    std::optional<qint64> _loadingAssetId;
    std::function<void()> _onChanged;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
