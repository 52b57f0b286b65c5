/*
 * Supplies the asset-type sheet and the bank sheet with their lists, from the local tables or from
 * the server. A caller shows loadFromDB first, passes that result to needRefresh and awaits
 * loadFromAPI when it says so. A successful reply renews the expiry record, is written to the
 * table and is returned already grouped or filtered. ChooseBankPresenterImpl also keeps the last
 * list of its kind, which search returns for an empty text.
 */
#include "asset/asset_pickers_presenter_impl.h"

#include "bean/asset.h"

#include "core/kv/expire_records.h"
#include "core/network/api/asset_api.h"
#include "database/asset_type_dao.h"
#include "database/bank_dao.h"
#include "utils/device_utils.h"
#include "utils/logger.h"

// A wrapper without a type is a title and opens a new group; the typed ones after it join that
// group. Title A, x, y, title B, z becomes the unnamed first entry, A with x and y, and B with z.
// Types ahead of the first title are dropped, which keeps the first entry empty as
// isInstallmentRow requires.
QList<AssetTypeGroup> AssetTypePresenterImpl::_filterData(const QList<AssetTypeWrapper>& wrappers) {
    QList<AssetTypeGroup> groups{AssetTypeGroup{}};
    bool inGroup = false;
    for (const AssetTypeWrapper& wrapper : wrappers) {
        if (!wrapper.type) {
            groups.append(AssetTypeGroup{wrapper.name.value_or(QString()), {}});
            inGroup = true;
        } else if (inGroup) {
            groups.last().types.append(*wrapper.type);
        }
    }
    return groups;
}

QList<AssetTypeGroup> AssetTypePresenterImpl::loadFromDB() {
    QList<AssetTypeWrapper> wrappers;
    for (const AssetTypeDao::Ptr& row : AssetTypeDao().listAll()) wrappers.append(*row);
    return _filterData(wrappers);
}

bool AssetTypePresenterImpl::needRefresh(const QList<AssetTypeGroup>& local) {
    // _filterData returns at least the unnamed entry, so fewer than two groups means that no title
    // is stored.
    return local.size() < 2 || functions::isExpiredInLanguage(QLatin1String(kRefreshKey), kRefreshLifetimeMs);
}

QCoro::Task<std::optional<QList<AssetTypeGroup>>> AssetTypePresenterImpl::loadFromAPI() {
    // The names come in the language the request names: a reply asked in a
    // language switched away from meanwhile is neither stored nor recorded.
    const AppLocale asked = DeviceUtils::currentAppLocale();
    const APIResult result = co_await AssetAPI().typeList();
    const auto* list = result.dataAs<QList<AssetTypeWrapper>>();
    // The locale is compared after the await, since it can change while the request is under way.
    if (!result.isSuccess() || !list || !(DeviceUtils::currentAppLocale() == asked)) co_return std::nullopt;
    functions::recordExpireInLanguage(QLatin1String(kRefreshKey));
    // A failed write is only logged; the caller still gets the server's list.
    try {
        AssetTypeDao::List rows;
        for (const AssetTypeWrapper& wrapper : *list) rows.append(std::make_shared<AssetTypeWrapper>(wrapper));
        AssetTypeDao().saveAll(rows, true);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("storing the asset types failed: %1").arg(QString::fromUtf8(e.what())));
    }
    co_return _filterData(*list);
}

bool AssetTypePresenterImpl::needsBank(const AssetType& type) {
    // A missing sub-type becomes -1, which matches none of the kinds below.
    const int stype = type.stype.value_or(-1);
    return stype == Asset::kSTypeBank || stype == Asset::kSTypeCreditBank || stype == Asset::kSTypeCoin;
}

// The result is the kind to construct ChooseBankPresenterImpl with.
QString AssetTypePresenterImpl::bankKindOf(const AssetType& type) {
    return type.stype.value_or(-1) == Asset::kSTypeCoin ? QStringLiteral("coin") : QString();
}

QList<Bank> ChooseBankPresenterImpl::loadFromDB() {
    _fullList.clear();
    for (const BankDao::Ptr& bank : BankDao().listAll({QStringLiteral("type2")}, {_kind})) _fullList.append(*bank);
    return _fullList;
}

bool ChooseBankPresenterImpl::needRefresh(const QList<Bank>& local) const {
    // Banks and coins share one expiry record because a reply stores all kinds at once. The empty
    // check is what looks at this sheet's own kind.
    return local.isEmpty() || functions::isExpiredInLanguage(QLatin1String(kRefreshKey), kRefreshLifetimeMs);
}

// Reads _kind and fills _fullList after the await, so the presenter must outlive the task. Without
// a usable reply _fullList stays as it was.
QCoro::Task<std::optional<QList<Bank>>> ChooseBankPresenterImpl::loadFromAPI() {
    const AppLocale asked = DeviceUtils::currentAppLocale();
    const APIResult result = co_await AssetAPI().bankList();
    const auto* list = result.dataAs<QList<Bank>>();
    if (!result.isSuccess() || !list || !(DeviceUtils::currentAppLocale() == asked)) co_return std::nullopt;
    functions::recordExpireInLanguage(QLatin1String(kRefreshKey));
    try {
        BankDao::List rows;
        for (const Bank& bank : *list) rows.append(std::make_shared<Bank>(bank));
        BankDao().saveAll(rows, true);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("storing the banks failed: %1").arg(QString::fromUtf8(e.what())));
    }
    // Filled from the reply rather than read back from the table, so it is right even when the
    // write above failed.
    _fullList.clear();
    for (const Bank& bank : *list)
        if (bank.type == _kind) _fullList.append(bank);
    // A copy: GCC 12 moves from a member named in co_return.
    co_return std::optional<QList<Bank>>(_fullList);
}

QList<Bank> ChooseBankPresenterImpl::search(const QString& text) const {
    // Answers from memory, so this is empty until one of the loads has run; other texts query the
    // table.
    if (text.isEmpty()) return _fullList;
    QList<Bank> found;
    // The search keeps to the sheet's kind: a coin sheet never offers banks.
    for (const BankDao::Ptr& bank : BankDao().search(text))
        if (bank->type == _kind) found.append(*bank);
    return found;
}
