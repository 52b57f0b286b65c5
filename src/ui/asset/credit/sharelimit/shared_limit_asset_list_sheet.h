#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "ui/widget/abs_list_sheet.h"

class AssetRowModel;
class OverlayRoute;
class QListView;

// The credit cards on one shared credit limit: the main card first, then
// the cards that share its limit, each painted as the asset list's card
// row with the combined balance. Read from the local table only; a row
// chooses nothing.
class SharedLimitAssetListSheet : public AbsListSheetState<Asset> {
    Q_OBJECT
public:
    SharedLimitAssetListSheet(Asset card, const QString& title, QWidget* parent = nullptr);

    // Opens it with base::showSheet's rules (a dialog on desktop widths).
    static OverlayRoute* show(QWidget* context, const Asset& card, const QString& title);

    const Asset& card() const { return _card; }
    QListView* listView() const { return _list; }
    AssetRowModel* model() const { return _model; }
    QSize sizeHint() const override;

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const Asset& item, int index) override;
    QWidget* buildListWidget() override;
    void updateListWidget() override;

private:
    Asset _card;
    QListView* _list = nullptr;
    AssetRowModel* _model = nullptr;
};
