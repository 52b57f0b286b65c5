/*
 * Sends the user from an asset to its pages, and runs the dialogs and coroutines behind deleting
 * and hiding it. A deletion passes from showDeleteConfirmDialog through a code dialog to
 * _doDeleteCheck, which stops, asks once more through _showDeleteCheckDialog or goes straight to
 * _doDelete. No state is kept between the steps: they hand on copies of the asset and the
 * callback. The context widget travels through the dialogs as a QPointer, because the page may
 * close while a dialog or a request is still open.
 */
#include "ui/asset/asset_helper.h"

#include <QPointer>
#include <QWidget>
#include <memory>

#include "asset/asset_list_presenter_impl.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/debtloan/submit/submit_loan_page.h"
#include "ui/asset/detail/abs_asset_detail_page.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "utils/platform_utils.h"

void AssetHelper::gotoDetails(QWidget* context, const Asset& asset) {
    if (!context) return;
    switch (asset.type) {
    case Asset::kTypeCredit:
        gotoPage(context, new CreditAssetDetailPage(asset));
        return;
    case Asset::kTypeDebtLoan:
    case 6:
        gotoPage(context, new DebtAssetDetailPage(asset));
        return;
    case Asset::kTypeMoney:
    case Asset::kTypeRecharge:
    case Asset::kTypeInvest:
        gotoPage(context, new CommonAssetDetailPage(asset));
        return;
    default:
        functions::toast(S::current().not_support());
        return;
    }
}

// An asset that is neither common, credit, debt nor loan opens nothing, without a message.
void AssetHelper::gotoEdit(QWidget* context, const Asset& asset) {
    if (asset.isCommon() || asset.type == Asset::kTypeCredit)
        SubmitAssetCommonWidget::show(context, std::nullopt, std::nullopt, asset);
    else if (asset.isDebtLoan())
        SubmitLoanPage::show(context, asset.stype, asset);
}

void AssetHelper::deleteAsset(QWidget* context, const Asset& asset, std::function<void()> successCallback) {
    showDeleteConfirmDialog(context, asset, std::move(successCallback));
}

void AssetHelper::showDeleteConfirmDialog(QWidget* context, const Asset& asset, std::function<void()> successCallback) {
    QPointer<QWidget> where(context);
    platform_utils::DialogReactOptions options;
    options.title = S::current().asset_delete_title2();
    options.message = S::current().asset_delete_msg();
    options.themeColor = base::theme().colorScheme.error;
    options.confirmText = S::current().asset_delete_confirm();
    // The dialog outlives this call, so the lambda holds its own copies of the asset and the
    // callback. The widget is tested on confirming and again after the code, since it may have
    // gone in between.
    options.confirmCallback = [where, asset, successCallback] {
        if (!where) return;
        showConfirmCodeDialog(where, [where, asset, successCallback] {
            if (where) _doDeleteCheck(where, asset, successCallback);
        });
    };
    platform_utils::showDialogReact(std::move(options));
}

void AssetHelper::_doDeleteCheck(QWidget* context, const Asset& asset, std::function<void()> successCallback) {
    QPointer<QWidget> where(context);
    // The values are parameters rather than captures: a coroutine copies its parameters into its
    // frame, while captures would die with this temporary lambda once the coroutine first
    // suspends.
    [](QPointer<QWidget> where, Asset asset, std::function<void()> successCallback) -> QCoro::Task<> {
        // Lives in the coroutine frame, so the pointer handed to the check stays valid across the
        // wait.
        AssetDeleteCheck counts;
        const AssetDeleteFlow::Check check = co_await AssetDeleteFlow::doDeleteCheck(asset, &counts);
        if (!where) co_return;
        if (check == AssetDeleteFlow::Check::Stop) co_return;
        if (check == AssetDeleteFlow::Check::Confirm)
            _showDeleteCheckDialog(where, asset, AssetDeleteFlow::deleteCheckMessage(counts), successCallback);
        else
            _doDelete(where, asset, successCallback);
    }(where, asset, std::move(successCallback));
}

void AssetHelper::_showDeleteCheckDialog(QWidget* context, const Asset& asset, const QString& message,
                                         std::function<void()> successCallback) {
    QPointer<QWidget> where(context);
    platform_utils::DialogReactOptions options;
    options.title = S::current().asset_delete_check_title();
    options.message = message;
    options.themeColor = base::theme().colorScheme.error;
    options.confirmText = S::current().asset_delete_confirm();
    options.confirmCallback = [where, asset, successCallback] {
        if (where) _doDelete(where, asset, successCallback);
    };
    platform_utils::showDialogReact(std::move(options));
}

void AssetHelper::_doDelete(QWidget* context, const Asset& asset, std::function<void()> successCallback) {
    // The loading dialog may be gone before the deletion ends, hence the guarded pointer.
    QPointer<OverlayRoute> loading(showLoadingDialog(context, {}, false));
    [](QPointer<OverlayRoute> loading, Asset asset, std::function<void()> successCallback) -> QCoro::Task<> {
        const bool deleted = co_await AssetDeleteFlow::doDelete(asset);
        if (loading) loading->close();
        // After a failed deletion the callback is not called. The page is not tested here, so a
        // callback that touches widgets has to check them itself.
        if (deleted && successCallback) successCallback();
    }(loading, asset, std::move(successCallback));
}

void AssetHelper::onHideAsset(QWidget*, const Asset& asset) {
    platform_utils::DialogReactOptions options;
    options.title = S::current().asset_hide();
    options.message = S::current().asset_hide_tips();
    // Copies the asset, since the caller's reference may be dead by the time the user confirms.
    options.confirmCallback = [asset] { doHideAsset(asset); };
    platform_utils::showDialogReact(std::move(options));
}

void AssetHelper::doHideAsset(const Asset& asset) { AssetListState::_doHideAsset(asset); }
