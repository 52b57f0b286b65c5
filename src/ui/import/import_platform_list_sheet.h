#pragma once

#include <functional>

#include "bean/import_platform.h"
#include "ui/widget/abs_list_sheet.h"

// The source platforms of an import, always from the server
// ("import/platforms"; nothing, and the empty hint, when it refuses): an
// icon of 24 by 24 and the name of each. A tap reports the platform; the
// caller closes the sheet.
class ImportPlatformListSheet : public AbsListSheetState<ImportPlatform> {
    Q_OBJECT
public:
    explicit ImportPlatformListSheet(OnItemClick onItemClick, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const ImportPlatform& item, int index) override;
};
