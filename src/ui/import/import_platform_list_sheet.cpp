/*
 * Fills in the loading steps of the base sheet so that the platforms come from a server request,
 * and builds one tappable row for each.
 */
#include "ui/import/import_platform_list_sheet.h"

#include <QHBoxLayout>
#include <QLabel>

#include "account/account_manager.h"
#include "core/network/api/import_api.h"
#include "generated/l10n/s.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/zt_tap_surface.h"

namespace {

ListSheetOptions importPlatformSheetOptions() {
    ListSheetOptions options;
    options.title = S::current().import_source();
    options.shrinkWrap = true;
    return options;
}

}  // namespace

ImportPlatformListSheet::ImportPlatformListSheet(OnItemClick onItemClick, QWidget* parent)
    : AbsListSheetState<ImportPlatform>(importPlatformSheetOptions(), std::nullopt, std::move(onItemClick), parent) {
    setObjectName(QStringLiteral("ImportPlatformListSheet"));
}

// Reports no local copy; together with needRefresh answering true, this leaves loadFromAPI as the
// source of the items.
QCoro::Task<std::optional<ImportPlatformListSheet::Items>> ImportPlatformListSheet::loadFromDB() {
    co_return std::nullopt;
}

QCoro::Task<bool> ImportPlatformListSheet::needRefresh(const std::optional<Items>&) { co_return true; }

QCoro::Task<std::optional<ImportPlatformListSheet::Items>> ImportPlatformListSheet::loadFromAPI() {
    const QString userId = AccountManager::instance().getLoginUserId();
    ImportAPI api;
    const APIResult reply = co_await api.platforms(userId);
    // The pointer is null both for a failed reply and for data of another type, and either case
    // ends as no result. The list is copied out because the reply dies with this coroutine.
    const auto* list = reply.isSuccess() ? reply.dataAs<QList<ImportPlatform>>() : nullptr;
    if (!list) co_return std::nullopt;
    co_return *list;
}

QWidget* ImportPlatformListSheet::buildItem(const ImportPlatform& item, int index) {
    auto* tile = new ZTTapSurface();
    tile->setObjectName(QStringLiteral("ImportPlatformTile"));
    // The tap keeps the index, not a reference to the item, so nothing depends on how long the
    // item lives.
    tile->setOnTap([this, index] { itemClicked(index); });
    tile->setBackground([] { return QColor(Qt::transparent); });
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new NetworkImageWrapper(item.icon.value_or(QString()), QSize(24, 24), tile));
    auto* name = new QLabel(item.name.value_or(QString()), tile);
    // Keeps a server-supplied name from being rendered as markup.
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name, 1);
    return tile;
}
