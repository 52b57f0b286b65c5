/*
 * Turns an import pack into summary lines and a hint, and sends the user's decision about it to
 * the server. _beforeConfirm puts a one-time size check in front of confirmResult, which guards
 * the state and hands the request to ConfirmedWork. The work itself is static and gets the user
 * and pack id as arguments, so it can finish without the presenter. Success leaves the state away
 * from idle, so a presenter has its pack decided once at most; a failure opens it again.
 */
#include "import/import_preview_presenter_impl.h"

#include "account/account_manager.h"
#include "core/functions/confirmed_work.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/import_api.h"
#include "core/network/parser/import_result.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

ImportPreviewPresenterImpl::ImportPreviewPresenterImpl(std::optional<ImportPack> pack) : _pack(std::move(pack)) {}

ImportPreviewPresenterImpl::~ImportPreviewPresenterImpl() = default;

// Leaves out lines that would count nothing. A pack with 2 new accounts, no new categories and 5
// bills, all spending, gives four lines: the group title, the accounts, the bill count and the
// spending count.
QList<ImportPreviewPresenterImpl::_HeaderItem> ImportPreviewPresenterImpl::_buildHeaderItem() const {
    QList<_HeaderItem> items;
    if (!_pack) return items;
    const S& s = S::current();
    const auto count = [&s](qsizetype n) { return QString::number(n) + s.common_tiao(); };
    items.append({s.import_preview_summary(), QString(), true, {}});
    const std::pair<QString, const QStringList*> named[] = {
        {s.import_preview_new_asset(), &_pack->new_accounts},
        {s.import_preview_new_spend_cate(), &_pack->new_spend_cates},
        {s.import_preview_new_income_cate(), &_pack->new_income_cates},
    };
    for (const auto& [title, names] : named)
        if (!names->isEmpty()) items.append({title, count(names->size()), false, *names});
    if (_pack->count > 0) items.append({s.import_preview_bill_count(), count(_pack->count), false, {}});
    const std::pair<QString, std::optional<int>> kinds[] = {
        {s.import_preview_bill_spend(), _pack->spend_count},
        {s.import_preview_bill_income(), _pack->income_count},
        {s.import_preview_bill_transfer(), _pack->transfer_count},
    };
    // A missing count is taken as 0, so n is dereferenced only when it holds a value.
    for (const auto& [title, n] : kinds)
        if (n.value_or(0) > 0) items.append({title, count(*n), false, {}});
    return items;
}

QString ImportPreviewPresenterImpl::billListHint() const {
    if (!_pack) return QString();
    const S& s = S::current();
    QString hint = s.import_preview_bill_count_prefix() + QString::number(_pack->count) + s.import_preview_bill_count_suffix();
    // With a count of 120 and 50 bills in the list, the hint goes on to name the 50; with equal
    // numbers it stops after the total.
    if (_pack->billlist.size() < _pack->count)
        hint += s.text_list_comma() + s.import_preview_bill_count_more_prefix() + QString::number(_pack->billlist.size()) +
                s.common_tiao();
    return hint;
}

std::optional<QString> ImportPreviewPresenterImpl::_checkImportPack(const ImportPack& pack) {
    // The limits themselves pass: 30 new accounts are accepted, 31 are not. Spending and income
    // categories are measured separately, so 100 of each pass too. A pack over both limits gets
    // the account message.
    if (pack.new_accounts.size() > kMaxNewAssets) return S::current().import_alert_too_many_assets();
    if (pack.new_spend_cates.size() > kMaxNewCategories || pack.new_income_cates.size() > kMaxNewCategories)
        return S::current().import_alert_too_many_categories();
    return std::nullopt;
}

QCoro::Task<ImportPreviewPresenterImpl::ConfirmOutcome> ImportPreviewPresenterImpl::_beforeConfirm() {
    if (_confirmState != kIdle) co_return ConfirmOutcome::ignored;
    if (!_sizeChecked && _pack) {
        // Set whatever the check finds, so the next tap goes through even with the pack still over
        // a limit: the tips warn but do not forbid.
        _sizeChecked = true;
        if (const auto message = _checkImportPack(*_pack)) {
            _tips = *message;
            co_return ConfirmOutcome::tips;
        }
    }
    // Without a pack the size check is skipped, and this call returns ignored.
    co_return co_await confirmResult(true);
}

QCoro::Task<ImportPreviewPresenterImpl::ConfirmOutcome> ImportPreviewPresenterImpl::confirmResult(bool confirm) {
    if (_confirmState != kIdle || !_pack) co_return ConfirmOutcome::ignored;
    // Leaves idle before the suspension, so a second tap during the request is ignored.
    _confirmState = confirm ? kConfirming : kDiscarding;
    const std::weak_ptr<int> life = _life;
    const ConfirmOutcome outcome =
        co_await ConfirmedWork::start(confirmWork(AccountManager::instance().getLoginUserId(), _pack->id, confirm));
    // The outcome is still handed on, but _confirmState no longer exists to be reset.
    if (life.expired()) co_return outcome;
    if (outcome == ConfirmOutcome::failed) _confirmState = kIdle;
    co_return outcome;
}

QCoro::Task<ImportPreviewPresenterImpl::ConfirmOutcome> ImportPreviewPresenterImpl::confirmWork(QString userId,
                                                                                               qint64 packId,
                                                                                               bool confirm) {
    ImportAPI api;
    const APIResult reply = co_await api.confirmResult(userId, packId, confirm);
    if (!reply.isSuccess()) co_return ConfirmOutcome::failed;
    const auto* result = reply.dataAs<ImportResult>();
    // A success without a result or without categories gives an empty list and still counts as a
    // success.
    const QList<Category> categories = result && result->cates ? *result->cates : QList<Category>();
    logger::logd(QStringLiteral("保存 %1 条分类").arg(categories.size()));
    if (!categories.isEmpty()) {
        CategoryDao::List rows;
        for (const Category& category : categories) rows.append(std::make_shared<Category>(category));
        try {
            CategoryDao().saveAll(rows);
        } catch (const std::exception& error) {
            // The bills come with the sync all the same; the categories with
            // the next category refresh.
            logger::loge(QStringLiteral("storing the imported categories failed: ") + QString::fromUtf8(error.what()));
        }
    }
    // Categories in the reply are stored for a discard as well; the event and the sync follow a
    // confirmation only.
    if (!confirm) co_return ConfirmOutcome::discarded;
    eventBus().sendEvent(QString(EventNames::assetRefreshForce));
    // The sync is not awaited, so a confirmed outcome does not tell whether the bills have arrived
    // yet.
    static_cast<void>(DataSyncerV2::instance().startSync());
    co_return ConfirmOutcome::confirmed;
}
