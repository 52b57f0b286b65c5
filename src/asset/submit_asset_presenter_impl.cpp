/*
 * Holds the asset editor's form state, fills it from an edited asset and the local tables, and
 * turns it into a server submit. The constructor copies the plain fields; loadAfterFirstFrame adds
 * the type's row and, for a card, its installment debt. A save runs from _onSave, through the
 * view's question when an edited balance differs, to _beforeSubmit, which builds the asset, and
 * _submitAsset, which sends and stores it. For a card the form shows balance plus installments
 * while the asset holds the balance alone, so loading adds the installment debt and saving takes
 * it off again.
 */
#include "asset/submit_asset_presenter_impl.h"

#include <QVariant>

#include "account/account_manager.h"
#include "asset/asset_pickers_presenter_impl.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/network/api/asset_api.h"
#include "core/network/parser/submit_asset_wrapper.h"
#include "database/asset_dao.h"
#include "database/asset_type_dao.h"
#include "database/bank_dao.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

// A new asset needs only the type and bank passed in; the passed type and bank are ignored for an
// edit, whose type is rebuilt from the asset itself.
SubmitAssetPresenterImpl::SubmitAssetPresenterImpl(SubmitAssetView* view, std::optional<AssetType> assetType,
                                                   std::optional<Bank> bank, std::optional<Asset> editAsset)
    : _view(view), _editAsset(std::move(editAsset)) {
    // The fallback, replaced at the end when the edited asset names a currency of its own.
    _state.currency = UserApiConfigs::getBaseCurrency();
    if (!_editAsset) {
        _state.selectedType = assetType.value_or(AssetType());
        _state.bank = std::move(bank);
        return;
    }
    const Asset& asset = *_editAsset;
    _state.incount = asset.incount == 1;
    _state.name = asset.name;
    _state.oldBalance = asset.money;
    _state.remark = asset.remark.value_or(QString());
    // A card's text stays empty here because its installment debt is not known yet;
    // _loadTotalInstall writes it.
    if (asset.type != Asset::kTypeCredit) _state.balanceText = balanceText(asset.money);
    // Only the fields the asset stores are known here. _initAssetType later swaps in the full row,
    // name included.
    AssetType type;
    type.icon = asset.icon;
    type.type = asset.type;
    type.stype = asset.stype;
    _state.selectedType = type;
    if (asset.creditInfo) {
        const CreditInfo& credit = *asset.creditInfo;
        _state.stateDate = credit.statedate;
        _state.payDate = credit.payDate;
        _state.limit = credit.limit;
        _state.stateIn = credit.statein == 1;
        // Has to follow the assignment of the limit, since it clears that limit when the shared
        // card is found.
        _loadShareLimitAsset(credit.shareid);
    }
    if (asset.currency && !asset.currency->isEmpty()) _state.currency = *asset.currency;
}

// followListLanguage holds its own reference to the flag while it waits, so it learns from the
// value set here that the presenter is gone.
SubmitAssetPresenterImpl::~SubmitAssetPresenterImpl() { *_alive = false; }

// Decides whether the bank or the type supplies the icon, both for display and when the asset is
// built for saving.
bool SubmitAssetPresenterImpl::_needBankOrCoin(std::optional<int> stype) {
    const int s = stype.value_or(-1);
    return s == Asset::kSTypeBank || s == Asset::kSTypeCreditBank || s == Asset::kSTypeCoin;
}

QString SubmitAssetPresenterImpl::balanceText(double money) { return ZTMoneyFormatter::inputText(money, true); }

// A new asset has nothing to load. The row found for the type has the same type number, so the
// credit test gives the same answer before and after _initAssetType.
void SubmitAssetPresenterImpl::loadAfterFirstFrame() {
    if (!_editAsset) return;
    _initAssetType(_state.selectedType, _editAsset->icon);
    if (_isCredit()) {
        _loadTotalInstall(_editAsset->assetId);
        _checkIsSharedLimitWithOthers();
    }
}

// Takes the first table row with the same type and subtype. With no match the type built in the
// constructor stays and the view is not told.
void SubmitAssetPresenterImpl::_initAssetType(const AssetType& type, const std::optional<QString>& icon) {
    for (const auto& row : AssetTypeDao().listAll()) {
        if (!row || !row->type) continue;
        const AssetType* found = &*row->type;
        if (found->type != type.type || found->stype != type.stype) continue;
        if (_needBankOrCoin(found->stype) && icon && !icon->isEmpty()) {
            // The icon is the key to the bank because _beforeSubmit saves a bank's icon as the
            // asset's own. When no bank has it, type and bank both stay as they were.
            const auto banks = BankDao().listAll({QStringLiteral("icon")}, {*icon});
            if (banks.isEmpty() || !banks.first()) return;
            _state.selectedType = *found;
            _state.bank = *banks.first();
        } else {
            _state.selectedType = *found;
        }
        if (_view) _view->onStateChanged();
        return;
    }
}

// Runs inside the constructor, so it does not call the view. If the card is not in the local
// table, the edited card's own limit stays.
void SubmitAssetPresenterImpl::_loadShareLimitAsset(std::optional<qint64> shareId) {
    if (!shareId || *shareId < 0) return;
    const auto card = AssetDao().findById(*shareId);
    if (!card) return;
    _state.limit.reset();
    _state.shareLimitAsset = *card;
}

// Sums what the counted plans hold and shows it with the stored balance. Plans of 102 and 50 give
// an installDebt of -152; with a stored balance of -48 the field reads -200.
void SubmitAssetPresenterImpl::_loadTotalInstall(qint64 assetId) {
    double sum = 0;
    for (const auto& plan : InstallmentDao().listByAsset(AccountManager::instance().getLoginUserId(), assetId)) {
        // A plan without an inCount value is treated as not counted.
        if (!plan || plan->inCount.value_or(0) != 1 || plan->status == -1) continue;
        // Rounding to two decimals after each plan keeps floating-point error from building up
        // over the sum. The fee is added only for plans that count it.
        sum = Decimal::round(sum + (plan->isFeeInCount() ? Decimal::add(plan->money, plan->fee) : plan->money), 2);
    }
    _state.installDebt = -sum;
    const double money = _editAsset ? _editAsset->money : 0;
    _state.balanceText = balanceText(Decimal::add(*_state.installDebt, money));
    if (_view) _view->onStateChanged();
}

// Looks for another credit card whose shareid is this card's id; the first one settles it. The
// flag is only ever raised here, not lowered.
void SubmitAssetPresenterImpl::_checkIsSharedLimitWithOthers() {
    if (!_editAsset) return;
    const auto cards = AssetDao().listAll({QStringLiteral("userid"), QStringLiteral("type")},
                                          {AccountManager::instance().getLoginUserId(), Asset::kTypeCredit});
    for (const auto& card : cards) {
        if (card && card->creditInfo && card->creditInfo->shareid == _editAsset->assetId) {
            _state.sharedByOthers = true;
            if (_view) _view->onStateChanged();
            return;
        }
    }
}

// Changes names only, matching by type numbers and by bank icon, and leaves the view uncalled, so
// the caller has to redraw. True means the presenter still exists, not that a name changed: a
// failed fetch falls back on the stored list.
QCoro::Task<bool> SubmitAssetPresenterImpl::followListLanguage() {
    const std::shared_ptr<bool> alive = _alive;
    QList<AssetTypeGroup> groups = AssetTypePresenterImpl::loadFromDB();
    if (AssetTypePresenterImpl::needRefresh(groups)) {
        std::optional<QList<AssetTypeGroup>> fetched = co_await AssetTypePresenterImpl::loadFromAPI();
        if (!*alive) co_return false;
        if (fetched) groups = std::move(*fetched);
    }
    // Read after the wait above, so a type picked during the fetch is the one that gets its name.
    const AssetType chosen = _state.selectedType;
    for (const AssetTypeGroup& group : std::as_const(groups))
        for (const AssetType& listed : group.types)
            if (listed.type == chosen.type && listed.stype == chosen.stype) _state.selectedType.name = listed.name;
    if (!_state.bank) co_return true;
    ChooseBankPresenterImpl banks(AssetTypePresenterImpl::bankKindOf(chosen));
    QList<Bank> list = banks.loadFromDB();
    if (banks.needRefresh(list)) {
        std::optional<QList<Bank>> fetched = co_await banks.loadFromAPI();
        if (!*alive) co_return false;
        if (fetched) list = std::move(*fetched);
    }
    // chooseType may have removed the bank during the second wait, so the earlier check no longer
    // holds.
    if (!_state.bank) co_return true;
    for (const Bank& bank : std::as_const(list))
        if (bank.icon == _state.bank->icon) {
            _state.bank->name = bank.name;
            break;
        }
    co_return true;
}

QString SubmitAssetPresenterImpl::_getTitle() const {
    const S& s = S::current();
    if (_isEdit()) return s.asset_submit_edit();
    return s.asset_submit_create() + QStringLiteral("-") + _state.selectedType.name.value_or(QString());
}

QString SubmitAssetPresenterImpl::typeDisplayName() const {
    if (_state.bank) return _state.bank->name;
    if (_state.selectedType.name && !_state.selectedType.name->isEmpty()) return *_state.selectedType.name;
    return AssetType::getTypeName(_state.selectedType.type);
}

// An edited asset falls back on its saved icon while the type or bank has none.
std::optional<QString> SubmitAssetPresenterImpl::typeDisplayIcon() const {
    std::optional<QString> icon = _needBankOrCoin(_state.selectedType.stype) && _state.bank ? _state.bank->icon
                                                                                           : _state.selectedType.icon;
    if (_editAsset && (!icon || icon->isEmpty())) icon = _editAsset->icon;
    return icon;
}

// Both are replaced together, so the bank of the former type does not linger when the new one
// comes without a bank.
void SubmitAssetPresenterImpl::chooseType(const AssetType& type, const std::optional<Bank>& bank) {
    _state.selectedType = type;
    _state.bank = bank;
    if (_view) _view->onStateChanged();
}

// Own limit and shared card exclude each other: this setter and setShareLimitAsset each clear the
// other's value, and _onSave copies both into the credit info.
void SubmitAssetPresenterImpl::setLimit(double limit) {
    _state.limit = limit;
    _state.shareLimitAsset.reset();
    if (_view) _view->onStateChanged();
}

void SubmitAssetPresenterImpl::setShareLimitAsset(const Asset& card) {
    _state.limit.reset();
    if (card.creditInfo && card.creditInfo->shareid) {
        const auto main = AssetDao().findById(*card.creditInfo->shareid);
        // If card C is picked and shares the limit of A, A is kept. Should A be gone, neither
        // limit nor card is left, and _onSave refuses until one is chosen.
        _state.shareLimitAsset = main ? std::optional<Asset>(*main) : std::nullopt;
    } else {
        _state.shareLimitAsset = card;
    }
    if (_view) _view->onStateChanged();
}

// A negative limit counts as not set, as it does in _onSave. A shared card's negative limit is
// shown as 0.
SetCreditLimitTexts SetCreditLimitTexts::of(const std::optional<double>& limit, const std::optional<Asset>& shareLimitAsset) {
    const S& s = S::current();
    SetCreditLimitTexts texts;
    if (limit && *limit >= 0) {
        texts.value = date_utils::formatMoney(*limit);
    } else if (shareLimitAsset) {
        const double shared = shareLimitAsset->creditInfo ? shareLimitAsset->creditInfo->limit.value_or(0) : 0;
        texts.value = shareLimitAsset->name;
        texts.second = s.account_credit_limit() + QStringLiteral(": ") + date_utils::formatMoney(std::max(shared, 0.0));
    } else {
        texts.value = s.common_not_set();
        texts.notSet = true;
    }
    return texts;
}

SetCreditPayDateState SetCreditPayDateState::fromText(const std::optional<QString>& payDate) {
    SetCreditPayDateState state;
    if (!payDate || payDate->isEmpty()) return state;
    // The trailing "d" alone tells the two modes apart; the number is read the same way for both.
    state.mode = payDate->endsWith(QLatin1Char('d')) ? kModeDays : kModeFixed;
    state.selected = CreditInfo::getPayDateInt(*payDate);
    return state;
}

// A day marked in one mode means something else in the other, so the mark is dropped.
void SetCreditPayDateState::switchMode(int next) {
    mode = next;
    selected = -1;
}

// The current mode decides the form of the text, so switchMode has to come before choose.
QString SetCreditPayDateState::choose(int day) {
    selected = day;
    return CreditInfo::buildPayDate(day, mode == kModeFixed);
}

// Checks the form, builds the asset and decides whether the user must be asked first. The checks
// return before anything is sent, and _saving is set only once the submit starts, so a refused
// save can simply be repeated.
SubmitAssetPresenterImpl::SaveStep SubmitAssetPresenterImpl::_onSave() {
    if (_saving) return SaveStep::Busy;
    const S& s = S::current();
    const QString name = _state.name.trimmed();
    if (name.isEmpty()) {
        if (_view) _view->focusName();
        functions::toast(s.alert_no_name());
        return SaveStep::Refused;
    }
    const QString remark = _state.remark.trimmed();
    // QString::size counts UTF-16 units, so an emoji outside the basic plane takes two of the 30.
    // Outer spaces are already trimmed.
    if (name.size() > kNameLimit) {
        if (_view) _view->focusName();
        functions::toast(s.alert_name_to_large_x_prefix() + QString::number(kNameLimit) + s.alert_name_to_large_x_suffix());
        return SaveStep::Refused;
    }
    const std::optional<double> read = ZTMoneyFormatter::readAmountField(_state.balanceText);
    if (!read) return SaveStep::Refused;
    const double entered = *read;
    double balance = entered;
    if (_isCredit()) {
        // A card needs a limit of 0 or more, or a card to share one with.
        if ((!_state.limit || *_state.limit < 0) && !_state.shareLimitAsset) {
            functions::toast(s.asset_limit_not_set());
            return SaveStep::Refused;
        }
        const double debt = _state.installDebt.value_or(0);
        // A debt smaller than the installments cannot be right: with -300 in plans, -100 would
        // leave a stored balance of +200. Zero or a positive amount is let through.
        if (_state.installDebt && debt != 0 && entered < 0 && entered > debt) {
            functions::toast(S::current().asset_debt_below_installments());
            return SaveStep::Refused;
        }
        // Takes the installments off again: -500 entered with -300 in plans stores -200.
        balance = Decimal::sub(entered, debt);
    }
    // An edit starts from a copy of the old asset, so fields the form does not touch are sent back
    // unchanged.
    Asset asset = _editAsset.value_or(Asset(AccountManager::instance().getLoginUserId()));
    if (!_editAsset) {
        // Starting values for a new asset. _beforeSubmit overwrites incount, and type and subtype
        // where the chosen type has them; the asset stored in the end is the one the server
        // returns.
        asset.assetId = -1;
        asset.incount = 1;
        asset.type = Asset::kTypeMoney;
        asset.stype = Asset::kSTypeBank;
        asset.status = Asset::kStatusVisible;
    }
    if (_isCredit()) {
        // Starts from the existing credit info to keep the values the form does not set.
        CreditInfo credit = _editAsset && _editAsset->creditInfo ? *_editAsset->creditInfo : CreditInfo();
        if (!(_editAsset && _editAsset->creditInfo)) credit.statein = 0;
        credit.limit = _state.limit;
        credit.payDate = _state.payDate;
        credit.statedate = _state.stateDate;
        credit.statein = _state.stateIn ? 1 : 0;
        credit.shareAsset = _state.shareLimitAsset ? std::make_shared<const Asset>(*_state.shareLimitAsset) : nullptr;
        credit.shareid = _state.shareLimitAsset ? std::optional<qint64>(_state.shareLimitAsset->assetId) : std::nullopt;
        asset.creditInfo = credit;
    } else {
        // An asset whose chosen type is not credit carries no card data, even if it did before.
        asset.creditInfo.reset();
    }
    if (_editAsset) {
        const double debt = _state.installDebt.value_or(0);
        // Both sides include the installments, so the question shows the amounts the user sees in
        // the form: a stored -200 with -300 in plans is compared as -500.
        const double oldValue = Decimal::add(_state.oldBalance, debt);
        const double newValue = Decimal::add(balance, debt);
        if (oldValue != newValue) {
            // Only a changed balance is held back by unsynced bills; a new name or remark alone
            // still goes through.
            if (BillDao().getUnSyncCount(AccountManager::instance().getLoginUserId()) > 0) {
                if (_view) _view->showUnsyncedDialog();
                return SaveStep::Unsynced;
            }
            if (_view) {
                std::weak_ptr<bool> alive = _alive;
                // Asset, name, balance and remark are copied now, but _beforeSubmit reads type,
                // bank, currency and incount from the form when the answer arrives.
                _view->askDiff(oldValue, newValue,
                               [this, alive, asset, name, balance, remark](std::optional<AssetDiffParams> params) {
                                   if (alive.expired()) return;
                                   _startSubmit(asset, name, balance, std::move(params), remark);
                               });
            }
            return SaveStep::AskedDiff;
        }
    }
    // New assets and edits with the same balance need no question and go without difference
    // parameters.
    _startSubmit(std::move(asset), name, balance, std::nullopt, remark);
    return SaveStep::Submitting;
}

void SubmitAssetPresenterImpl::_startSubmit(Asset asset, QString name, double balance,
                                            std::optional<AssetDiffParams> diffParams, QString remark) {
    // _onSave returns with _saving still false while the question is open, so a second save can
    // get this far; once one submit runs, the other is dropped.
    if (_saving) return;
    static_cast<void>(_beforeSubmit(std::move(asset), name, balance, std::move(diffParams), remark));
}

// Name and remark are references to the caller's strings, which may be gone once the coroutine
// suspends. They are used up before the co_await and must not be read after it.
QCoro::Task<bool> SubmitAssetPresenterImpl::_beforeSubmit(Asset asset, const QString& name, double balance,
                                                          std::optional<AssetDiffParams> diffParams,
                                                          const QString& remark) {
    // Old name and balance have to be taken before the lines below overwrite them; the bills'
    // renaming and the log need them.
    const bool nameChanged = _isEdit() && asset.name != name;
    const QString oldName = asset.name;
    const double oldBalance = asset.money;
    asset.name = name;
    asset.money = balance;
    asset.incount = _state.incount ? 1 : 0;
    asset.currency = UserApiConfigs::isMultiCurrencyOpen() ? std::optional<QString>(_state.currency) : std::nullopt;
    // The edited asset's extra data is the base, so only the bank name in it changes.
    AssetExtra extra = _editAsset && _editAsset->extra ? *_editAsset->extra : AssetExtra();
    if (_needBankOrCoin(_state.selectedType.stype) && _state.bank) {
        asset.icon = _state.bank->icon;
        asset.color = _state.bank->c;
        extra.bank = _state.bank->name;
    } else {
        asset.icon = _state.selectedType.icon;
        asset.color = _state.selectedType.c;
        // A type that takes no bank keeps no bank name.
        extra.bank.reset();
    }
    // A chosen type without numbers leaves those already in the asset.
    if (_state.selectedType.type) asset.type = *_state.selectedType.type;
    if (_state.selectedType.stype) asset.stype = *_state.selectedType.stype;
    asset.extra = extra;
    asset.remark = remark;
    // Built before the asset is moved into _submitAsset, and saved there only if the server
    // accepts.
    UserLog log = UserLog::newAssetDiffLog(asset, oldBalance, balance, diffParams.has_value());
    co_return co_await _submitAsset(std::move(asset), std::move(diffParams), nameChanged, oldName, std::move(log));
}

// Sends the asset and, on success, stores the server's version. The answer is stored and announced
// before the presenter's life is looked at, so closing the page meanwhile does not lose it.
QCoro::Task<bool> SubmitAssetPresenterImpl::_submitAsset(Asset asset, std::optional<AssetDiffParams> diffParams,
                                                         bool nameChanged, QString oldName, UserLog log) {
    // Set before the first wait, so a second save finds it. Only a failure clears it; after
    // success the page closes and further saves stay blocked.
    _saving = true;
    if (_view) _view->setSaving(true);
    std::weak_ptr<bool> alive = _alive;
    const QString userId = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await AssetAPI().submit(userId, asset, std::nullopt, diffParams);
    // A successful answer without an asset is treated as a failure: nothing is stored and the form
    // can be saved again.
    const auto* reply = result.isSuccess() ? result.dataAs<SubmitAssetWrapper>() : nullptr;
    if (!reply || !reply->asset) {
        if (alive.expired()) co_return false;
        _saving = false;
        ++_finished;
        if (_view) _view->setSaving(false);
        co_return false;
    }
    SubmitAssetWrapper saved = *reply;
    {
        // The card keeps the last payment time its repayments gave it here.
        const auto card = std::make_shared<Asset>(*saved.asset);
        AssetDao().keepStoredPayTimes({card});
        saved.asset = *card;
    }
    if (saved.bindBill) {
        BillDao().insertOrReplace(*saved.bindBill);
        eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(*saved.bindBill));
    }
    // Bill, asset and log are written before assetSubmit goes out, so a listener that reads the
    // tables finds the new state.
    AssetDao().insertOrReplace(*saved.asset);
    UserLogDao().insertOrReplace(log);
    // Bills are renamed from the old name to the one the server returned. A failure here is only
    // logged, because the asset itself is already saved.
    if (nameChanged && !BillDao().changeAssetName(userId, saved.asset->assetId, oldName, saved.asset->name))
        logger::loge(QStringLiteral("Renaming the bills of asset %1 failed").arg(saved.asset->assetId));
    eventBus().sendEvent(EventNames::assetSubmit, QVariant::fromValue(*saved.asset));
    eventBus().sendEvent(EventNames::gracePeriodRefresh);
    if (alive.expired()) co_return true;
    ++_finished;
    if (_view) _view->closePage();
    co_return true;
}
