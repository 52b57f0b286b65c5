#pragma once

#include <QList>
#include <QListView>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "asset/choose_asset_presenter_impl.h"
#include "bean/asset.h"
#include "ui/asset/submit/asset_grid_widget.h"
#include "ui/widget/abs_list_sheet.h"

class AssetRowModel;
class OverlayRoute;
class QStackedWidget;

// The inputs of the choose-asset sheet. The sheet never closes itself on a
// pick: open it with ChooseAssetSheetWidget::pick, which closes it before
// it hands over the single choice (none for "No Account") or the confirmed
// set of several.
struct ChooseAssetSheetOptions {
    std::function<void(const std::optional<Asset>&)> callback;
    std::optional<QString> title;  // none: "Select Account"
    int assetType = -1;
    int assetStatus = 0;
    bool canChooseNull = false;
    std::optional<QString> emptyHint;
    QSet<qint64> excludeIds;
    QList<Asset> multipleSelects;
    // Given: several assets can be chosen; every change comes here.
    std::function<void(const QList<Asset>&)> onMultipleSelected;
    // Given: several assets can be chosen, and the one title action
    // "Confirm" hands over the ticked set (multipleSelects when untouched).
    std::function<void(const QList<Asset>&)> onMultipleConfirmed;
    // Given: these replace the sheet's own title actions.
    std::optional<QList<ActionItem>> actions;
};

// Picks one asset (or "No Account") as a list or a grid, or several
// assets as a list with check boxes. The first single-choice sheet a user
// opens asks which display mode to use.
class ChooseAssetSheetWidget : public AbsListSheetState<ChooseAssetItem> {
    Q_OBJECT
public:
    explicit ChooseAssetSheetWidget(ChooseAssetSheetOptions options, QWidget* parent = nullptr);

    // Opens it with base::showSheet's rules (a dialog on desktop widths) and
    // closes it on a pick (an asset or "No Account") or on "Confirm" of
    // several, then hands the choice to the callback or to
    // onMultipleConfirmed; only the first of them counts. Closing it without
    // a choice calls neither.
    static OverlayRoute* pick(QWidget* context, ChooseAssetSheetOptions options);

    bool multiple() const { return _options.onMultipleSelected || _options.onMultipleConfirmed; }
    bool supportGrid() const { return !multiple(); }
    bool showChooseMode() const { return supportGrid() && !_mode; }
    std::optional<int> mode() const { return _mode; }
    const QList<Asset>& selected() const { return _selected; }
    QListView* listView() const { return _list; }
    AssetGridWidget* gridView() const { return _grid; }
    QWidget* modeChooser() const { return _chooser; }

    // A tap on the entry at the index, as the list and the grid do.
    void tapItem(int index);
    void chooseMode(int mode);
    void _switchShowMode();
    // Opens the asset-type sheet; a picked ordinary type or card opens the
    // asset editor.
    void _chooseAssetAddType();

protected:
    std::optional<EventMap> initEventBus() override;
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const ChooseAssetItem& item, int index) override;
    QList<ActionItem> buildActions() override;
    QWidget* buildListWidget() override;
    void updateListWidget() override;

private:
    // Opens it without closing it on a pick: pick's own step.
    static OverlayRoute* show(QWidget* context, ChooseAssetSheetOptions options);

    bool showsLoading() const override;
    bool isSelected(const Asset& asset) const;

    ChooseAssetSheetOptions _options;
    ChooseAssetPresenterImpl _presenter;
    std::optional<int> _mode;
    QList<Asset> _selected;
    QStackedWidget* _stack = nullptr;
    QWidget* _chooser = nullptr;
    QListView* _list = nullptr;
    AssetGridWidget* _grid = nullptr;
    AssetRowModel* _model = nullptr;
};
