#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "asset/asset_pickers_presenter_impl.h"
#include "ui/widget/abs_list_sheet.h"

class OverlayRoute;

// The types of a new asset in their groups; a sub-type that takes a bank
// or a coin asks for it in the bank sheet first. With `withInstallment` the
// sheet starts with a row that opens the installment form instead.
class ChooseAssetTypeSheetWidget : public AbsListSheetState<AssetTypeGroup> {
    Q_OBJECT
public:
    using Callback = std::function<void(const AssetType& type, const std::optional<Bank>& bank)>;

    ChooseAssetTypeSheetWidget(Callback callback, bool withInstallment, QWidget* parent = nullptr);
    ~ChooseAssetTypeSheetWidget() override;

    // Opens the sheet full height (a dialog on wide windows); a pick closes
    // it and then calls the callback.
    static OverlayRoute* show(QWidget* context, Callback callback, bool withInstallment = false);
    // What a picked type leads to: the asset editor for ordinary types and
    // cards, the debt or loan form for a debt or a loan; nothing for other
    // types.
    static void openEditorFor(QWidget* context, const AssetType& type, const std::optional<Bank>& bank);

    // A tap on a type of a group.
    void chooseType(const AssetType& type);
    QList<QWidget*> typeCells() const;

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const AssetTypeGroup& item, int index) override;

private:
    void _chooseAssetIcon(const AssetType& type);
    void _finish(const AssetType& type, const std::optional<Bank>& bank);

    Callback _callback;
    bool _withInstallment;
};
