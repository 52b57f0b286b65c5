#pragma once

#include <functional>

#include "bean/asset.h"

class QWidget;

// The one place that opens an asset's detail page or editor, deletes an
// asset (two confirmations, the server's check, the server, then the local
// rows) and hides or shows it.
class AssetHelper {
public:
    static void gotoDetails(QWidget* context, const Asset& asset);
    static void gotoEdit(QWidget* context, const Asset& asset);
    // Runs showDeleteConfirmDialog.
    static void deleteAsset(QWidget* context, const Asset& asset, std::function<void()> successCallback = {});
    static void showDeleteConfirmDialog(QWidget* context, const Asset& asset, std::function<void()> successCallback = {});
    // Asks first, then hides the asset (or shows a hidden one).
    static void onHideAsset(QWidget* context, const Asset& asset);
    // Hides or shows at once (the hidden page's "Cancel Hide").
    static void doHideAsset(const Asset& asset);

private:
    static void _doDeleteCheck(QWidget* context, const Asset& asset, std::function<void()> successCallback);
    static void _showDeleteCheckDialog(QWidget* context, const Asset& asset, const QString& message,
                                       std::function<void()> successCallback);
    static void _doDelete(QWidget* context, const Asset& asset, std::function<void()> successCallback);
};
