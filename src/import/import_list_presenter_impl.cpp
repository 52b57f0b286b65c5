/*
 * Loads the user's import packs from the server and deletes single ones. Both coroutines keep a
 * weak pointer to _life across their request and test it before touching _packs, since the
 * presenter may be gone by then. The later steps of a deletion need only locals, so they run even
 * without the presenter.
 */
#include "import/import_list_presenter_impl.h"

#include "account/account_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/import_api.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/logger.h"

QCoro::Task<bool> ImportListPresenterImpl::_onRefresh() {
    const std::weak_ptr<int> life = _life;
    const QString userId = AccountManager::instance().getLoginUserId();
    ImportAPI api;
    const APIResult reply = co_await api.packs(userId);
    if (life.expired()) co_return false;
    const auto* list = reply.isSuccess() ? reply.dataAs<QList<ImportPack>>() : nullptr;
    // A failed refresh leaves the old list standing.
    if (!list) co_return false;
    _packs = *list;
    co_return true;
}

QCoro::Task<bool> ImportListPresenterImpl::_onDelete(ImportPack pack) {
    const std::weak_ptr<int> life = _life;
    const QString userId = AccountManager::instance().getLoginUserId();
    const qint64 packId = pack.id;
    ImportAPI api;
    const APIResult reply = co_await api.deletePack(userId, packId);
    if (!reply.isSuccess()) co_return false;
    if (!life.expired()) {
        // Searched by id after the request, because a refresh may have replaced the list
        // meanwhile.
        for (qsizetype i = 0; i < _packs.size(); ++i) {
            if (_packs[i].id != pack.id) continue;
            _packs.removeAt(i);
            break;
        }
    }
    // The pack is already gone on the server, so a local error changes neither the result nor the
    // events.
    try {
        BillDao().deleteImportList(userId, pack.id);
    } catch (const std::exception& error) {
        // The sync's deletions take the bills away later.
        logger::loge(QStringLiteral("deleting an import's bills failed: ") + QString::fromUtf8(error.what()));
    }
    eventBus().sendEvent(QString(EventNames::billMainRefreshLocal));
    eventBus().sendEvent(QString(EventNames::assetRefreshForce));
    co_return true;
}

QString ImportListPresenterImpl::packTimeLine(const ImportPack& pack) {
    return date_utils::time2DateTime(pack.time.value_or(0)) + QStringLiteral("  ") + QString::number(pack.count) +
           S::current().common_tiao();
}
