/*
 * Fills the bill entry form's shared state, reacts to its chips, keypad and pickers, and saves the
 * result as a bill together with the balances it moves. initState() runs first and prepares type,
 * tabs, asset and book; delayedFill() follows with amounts, conversion values and tags. Keypad
 * text then goes into the amount, the fee or the coupon, depending on which check is set in the
 * state. _onSave() validates and branches into the spending/income path or the transfer path. Both
 * build the bill through _handleBillData(), collect balance changes in an EntryAssetCache and
 * write everything in one transaction, and only after that send events and start the push.
 */
#include "billentry/submit_bill_presenter_impl.h"

#include <QMetaType>
#include <QVariant>
#include <cmath>
#include <list>

#include "account/account_manager.h"
#include "asset/asset_data_helper.h"
#include "billentry/calculate_panel_state.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

namespace {

// Spending and reimbursable spending count as one group, so _handleBillData() can let an edit move
// between the two.
bool entryIsSpendType(int type) { return type == Bill::kTypeSpend || type == Bill::kTypeBaoxiao; }

QString entryMoneyText(double value) { return ZTMoneyFormatter::inputText(value); }

// The assets one save changes, each read once and kept in the order it was
// first touched, so every change to one id acts on one record.
class EntryAssetCache {
public:
    // The asset of the id, read from the database the first time; none when
    // the id is below 1 or not stored.
    Asset* get(qint64 id) {
        // Callers use -1 for "no asset", so such ids end here without a query.
        if (id < 1) return nullptr;
        // A hit returns the record with the changes made so far, so a second delta adds to the
        // first instead of starting again from the stored balance.
        for (Asset& asset : _assets)
            if (asset.assetId == id) return &asset;
        const AssetDao::Ptr stored = AssetDao().findById(id);
        if (!stored) return nullptr;
        _assets.push_back(*stored);
        return &_assets.back();
    }
    // Starts with an asset of the form (read again so its balance is fresh;
    // the form's own record when it is not stored).
    Asset* seed(const Asset& asset) {
        // The stored record wins over the form's copy, whose balance may have been read when the
        // page opened. An id already in the cache is not added twice.
        if (Asset* stored = get(asset.assetId)) return stored;
        _assets.push_back(asset);
        return &_assets.back();
    }
    const std::list<Asset>& assets() const { return _assets; }

private:
    // get() and seed() hand out pointers into this list. _onSaveTransfer() holds two of them while
    // further assets are appended, which a vector could invalidate by moving its elements.
    std::list<Asset> _assets;  // stable addresses while it grows
};

// A null asset is ignored. The sum goes through Decimal, as the other money arithmetic here does,
// instead of plain double addition.
void entryAddMoney(Asset* asset, double delta) {
    if (asset) asset->money = Decimal::add(asset->money, delta);
}

// Writes the bill and every asset the save changed in one transaction; the
// write hook runs between the two (tests fail there). Refuses assets of
// another user. False, after the toast, when nothing was written.
bool entryWrite(const Bill& bill, const EntryAssetCache& cache, const QString& userId,
                const SubmitBillPresenterImpl::WriteHook& hook, const char* what) {
    // Checked for the whole cache before the transaction opens, so one foreign asset stops the
    // bill as well as the balances.
    for (const Asset& asset : cache.assets()) {
        if (asset.userid != userId) {
            functions::toast(S::current().bill_asset_error());
            return false;
        }
    }
    // commit() is the last statement, so an exception from the bill, the hook or an asset leaves
    // the block before it is reached. A bill therefore can't be stored without its balance
    // changes.
    try {
        SqliteTransaction transaction(DBProvider::db().database());
        BillDao().insertOrReplace(bill);
        if (hook) hook();
        for (const Asset& asset : cache.assets()) AssetDao().insertOrReplace(asset);
        transaction.commit();
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Saving %1 %2 failed: %3")
                         .arg(QLatin1String(what))
                         .arg(bill.id)
                         .arg(QString::fromUtf8(error.what())));
        functions::toastError(S::current().bill_save_failed());
        return false;
    }
    return true;
}

}  // namespace

// _editBill holds the source bill for both an edit and a copy, while _isEdit and _isCopy exclude
// each other; both are false for a new bill. Test _editBill for "started from an existing bill"
// and _isEdit for "overwrites that bill".
SubmitBillPresenterImpl::SubmitBillPresenterImpl(SubmitBillContract::View* view, SubmitBillArgs args)
    : _view(view), _args(std::move(args)) {
    _editBill = _args.editBill;
    _isEdit = _editBill.has_value() && !_args.isCopy;
    _isCopy = _editBill.has_value() && _args.isCopy;
}

SubmitBillPresenterImpl::~SubmitBillPresenterImpl() {
    // The listener captures this, so it has to go before the presenter does.
    if (_bookListener) _state.selectBook.removeListener(_bookListener);
}

// A stored user without a token counts as logged out, which also switches off the asset features.
bool SubmitBillPresenterImpl::isLogin() const {
    const AccountManager& account = AccountManager::instance();
    return account.user().has_value() && account.hasToken();
}

QString SubmitBillPresenterImpl::_loginUserId() const { return isLogin() ? AccountManager::instance().getLoginUserId() : QString(); }

// _assetOn is read once in initState(), but the login is checked again on each call.
bool SubmitBillPresenterImpl::showAsset() const { return isLogin() && _assetOn; }

// The pointer is not owned. Until it is set, texts meant for the keypad are dropped by
// _updateCalculateValue(), so set it before delayedFill() if the opening amount is to appear
// there.
void SubmitBillPresenterImpl::setCalculator(CalculatePanelState* calculator) { _calculator = calculator; }

// The order matters: the type goes into the state before the tabs and the initial asset are chosen
// by it, _bookId is known before _loadInitBook() compares it, and the view hears onTabsReady()
// last, when _initialTab is set.
void SubmitBillPresenterImpl::initState() {
    int type = _args.initType;
    _bookId = BookManager::instance().getCurrentBookId();
    std::optional<QDateTime> date = _args.billTime;
    if (_editBill) {
        const Bill& bill = *_editBill;
        type = bill.type;
        // Kept for delayedFill(), and for _onSave(), which lets this exact amount pass the size
        // limit.
        _initTotal = bill.getBillTotalMoney();
        // One signed number carries both: above 0 it is a fee, below 0 a coupon.
        _initFeeOrCoupon = bill.extra ? bill.extra->transfee : 0;
        // Only an edit keeps the bill's own time. A copy takes the time from the arguments or,
        // without one, the current time.
        if (_isEdit) date = QDateTime::fromSecsSinceEpoch(bill.time);
        _bookId = bill.bookId;
        if (bill.images)
            for (const QString& key : *bill.images) _images.append(BillImageItem{key});
    }
    const bool login = isLogin();
    if (login) {
        _assetOn = UserApiConfigs::isAssetOpen();
        _imageOn = UserApiConfigs::isBillImageOpen();
    }
    // Without asset features there is no transfer tab to start on.
    if (!_editBill && !(login && _assetOn) && (type == Bill::kTypeTransfer || type == Bill::kTypeCreditRepay))
        type = Bill::kTypeSpend;
    _state.billType.update(type, false, false);
    _state.date.update(date.value_or(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())), true, false);
    _state.imageCheck.update(false, true, false);
    _state.billFlag.update(_editBill && _editBill->extra ? _editBill->extra->flag : 0, true, false);
    if (_editBill && _editBill->remark) _state.remark.update(*_editBill->remark, true, false);
    _couponOn = UserApiConfigs::isCouponOpen();
    _flagOn = UserApiConfigs::isBillFlagOpen();
    _timeOn = UserApiConfigs::isBillTimeOpen();
    // A logged-in user takes the second branch even with the asset switch off, so the asset of an
    // existing bill is still loaded.
    if (!login) {
        _initialTab = _setupTabsAndPages();
    } else {
        _onConfigOpenAsset();
    }
    _loadInitBook();
    if (_view) _view->onTabsReady();
}

// Second half of the setup, after initState(). It relies on _initTotal and _initFeeOrCoupon from
// there and ends with a refresh of the form.
void SubmitBillPresenterImpl::delayedFill() {
    if (_editBill) {
        _state.currencyValues.setValue(CurrencyValues::fromBill(*_editBill));
        if (_editBill->tagList && !_editBill->tagList->isEmpty()) _state.billTags.setValue(*_editBill->tagList);
    }
    // Splits the signed value into the two fields: 2 gives fee 2 and coupon 0, -1.5 gives fee 0
    // and coupon 1.5. At most one of them is above 0.
    const double f = _initFeeOrCoupon;
    _state.feeValue.setValue(entryMoneyText(f > 0 ? f : 0));
    _state.couponValue.setValue(entryMoneyText(f < 0 ? std::abs(f) : 0));
    // Set before the keypad gets its text below, so a change reported from here on no longer
    // counts as early typing.
    _filled = true;
    // Keys typed while the page was opening reached the keypad before this
    // turn: the amount they made stands.
    if (!_typedBeforeFill) {
        _state.money.setValue(entryMoneyText(_initTotal));
        _updateCalculateValue(_state.money.value());
    }
    if (_view) _view->refreshForm();
}

// Builds the titles and returns the tab to start on. A new bill has spending at 0, income at 1
// and, with assets shown, transfers at 2; pageCategoryType() and _onPageChange() rely on the same
// positions. An existing bill gets a single tab, so its index is 0.
int SubmitBillPresenterImpl::_setupTabsAndPages() {
    const S& s = S::current();
    const int type = _getBillType();
    if (!_editBill) {
        QStringList titles{s.spend(), s.income()};
        if (showAsset()) titles.append(s.tranfser());
        _tabTitles = titles;
        if (type == Bill::kTypeIncome) return 1;
        if (type == Bill::kTypeTransfer && showAsset()) return 2;
        return 0;
    }
    if (type == Bill::kTypeIncome) _tabTitles = QStringList{s.income()};
    else if (type == Bill::kTypeTransfer || type == Bill::kTypeCreditRepay)
        _tabTitles = QStringList{s.tranfser_or_credit_huankuan()};
    else _tabTitles = QStringList{s.spend()};
    return 0;
}

// Reads the titles again from the current texts once they exist. The returned index is dropped, so
// the page the user is on does not change.
void SubmitBillPresenterImpl::retitleTabs() {
    if (_tabTitles) static_cast<void>(_setupTabsAndPages());
}

// With an existing bill the index says nothing, as there is one page: page 0 is income for an
// income bill but spending for a new one. Reimbursable spending maps to the spending page.
int SubmitBillPresenterImpl::pageCategoryType(int index) const {
    if (_editBill) {
        const int type = _editBill->type;
        if (type == Bill::kTypeTransfer || type == Bill::kTypeCreditRepay) return kTransferPage;
        return type == Bill::kTypeIncome ? Bill::kTypeIncome : Bill::kTypeSpend;
    }
    if (index == 2) return kTransferPage;
    return index == 1 ? Bill::kTypeIncome : Bill::kTypeSpend;
}

// The asset of an existing bill comes first. The asset from the arguments applies only to a new
// bill that is not a transfer or repayment.
void SubmitBillPresenterImpl::_onConfigOpenAsset() {
    _initialTab = _setupTabsAndPages();
    const int type = _getBillType();
    if (_editBill && _editBill->assetid > 0) {
        _loadInitAsset(_editBill->assetid);
    } else if (!_editBill && _args.initAssetId && *_args.initAssetId > 0 &&
               (type == Bill::kTypeSpend || type == Bill::kTypeIncome || type == Bill::kTypeBaoxiao)) {
        _loadInitAsset(*_args.initAssetId);
    }
}

// _loadedAsset is what a later save reverts the old amount on, and _assetChosen stops a category
// from replacing the asset. When the asset is no longer stored neither is set, and an edit then
// has no old balance to revert.
void SubmitBillPresenterImpl::_loadInitAsset(qint64 assetId) {
    const AssetDao::Ptr asset = AssetDao().findById(assetId);
    if (!asset) return;
    _loadedAsset = *asset;
    _assetChosen = true;
    _onSetAsset(_getBillType(), *asset, true);
}

// Settles the book the field shows: the current book when logged out or when the bill is in it,
// otherwise the bill's book from the database, with the current book as fallback.
void SubmitBillPresenterImpl::_loadInitBook() {
    const std::optional<Book>& current = BookManager::instance().currentBook();
    std::optional<Book> book;
    if (!isLogin() || _bookId == BookManager::instance().getCurrentBookId()) {
        book = current;
    } else if (BookDao().totalCount(_loginUserId(), 1) > 1) {
        if (const BookDao::Ptr found = BookDao().findById(_bookId)) book = *found;
    }
    if (!book) book = current;
    _state.selectBook.update(book, true, false);
    // An edit whose book could not be loaded keeps writing its own book.
    const qint64 shown = book ? book->bookId : BookManager::instance().getCurrentBookId();
    // Example: the bill is in book 7, which can't be found, and the field shows current book 3.
    // Since 3 is not 7 the flag is set, and formBookId() answers 7 until a change of the selected
    // book clears it. The flag is set after the update above, so that update can't clear it.
    _keepOwnBook = _editBill.has_value() && shown != _bookId;
    if (!_bookListener) _bookListener = _state.selectBook.addListener([this] { _keepOwnBook = false; });
}

// The book for both the category lookup and the saved bill, so use this instead of reading
// selectBook directly. Without a selected book it falls back to _bookId.
qint64 SubmitBillPresenterImpl::formBookId() const {
    if (_keepOwnBook || !_state.selectBook.value()) return _bookId;
    return _state.selectBook.value()->bookId;
}

// Switching to income closes the fee and coupon inputs, which hands the keypad back to the amount.
void SubmitBillPresenterImpl::_onBillTypeChanged(int type) {
    _state.billType.setValue(type);
    if (type == Bill::kTypeIncome) {
        _closeFee();
        _closeCoupon();
    }
    if (_view) _view->refreshForm();
}

void SubmitBillPresenterImpl::_onPageChange(int index) {
    _onBillTypeChanged(index == 2 ? Bill::kTypeTransfer : index == 1 ? Bill::kTypeIncome : Bill::kTypeSpend);
}

// With isInit the asset becomes the choice of several types at once; otherwise only the given type
// changes. An empty asset clears the choice, and an asset of another user leaves the state
// untouched.
void SubmitBillPresenterImpl::_onSetAsset(int type, const std::optional<Asset>& asset, bool isInit) {
    if (asset && asset->userid != _loginUserId()) {
        functions::toast(S::current().bill_asset_error());
        return;
    }
    if (isInit) {
        // Filling keys 0, 1 and 2 keeps the initial asset selected when the user changes tabs.
        // Entries under other keys stay as they are.
        QMap<int, std::optional<Asset>> next = _state.outAsset.value();
        for (int key : {0, 1, 2}) next.insert(key, asset);
        _state.outAsset.update(std::move(next), true);
    } else {
        _state.outAsset.change(type, asset);
    }
    // Source and target must differ. If the target is asset 12 and 12 is now picked as the source,
    // the target is emptied and has to be chosen again.
    if (asset && _state.inAsset.value() && _state.inAsset.value()->assetId == asset->assetId)
        _state.inAsset.update(std::nullopt, true);
    // During setup the rest is not needed: delayedFill() sets the conversion values later and
    // refreshes the form itself.
    if (isInit) return;
    // Works on a copy, so the state changes, through update(), only when the new source asset
    // affected the values.
    std::optional<CurrencyValues> values = _state.currencyValues.value();
    if (values && CurrencyValues::onSrcAssetChange(asset ? &*asset : nullptr, &*values))
        _state.currencyValues.update(values, true);
    if (_view) _view->refreshForm();
}

// A target equal to the source is accepted here; _onSaveTransfer() refuses that pair.
void SubmitBillPresenterImpl::setTransferTarget(const std::optional<Asset>& asset) {
    if (asset && asset->userid != _loginUserId()) {
        functions::toast(S::current().bill_asset_error());
        return;
    }
    _state.inAsset.update(asset, true);
    if (_view) _view->refreshForm();
}

// Only an edit can be locked, by either form of reimbursement record on the bill; new bills and
// copies are free. The save asks again and then keeps the loaded asset.
bool SubmitBillPresenterImpl::_canChangeAsset() const {
    if (!_isEdit) return true;
    return !(_editBill->hasBaoxiaoedOld() || _editBill->hasBaoxiaoEdV2());
}

void SubmitBillPresenterImpl::_showChooseAssetSheet() {
    if (_view) _view->hideSoftKeyboard();
    _hideImagePanel();
    if (!_canChangeAsset()) {
        functions::toast(S::current().bill_baoxiaoed_asset_locked());
        return;
    }
    const S& s = S::current();
    const int type = _getBillType();
    if (_view)
        _view->openAssetSheet(type, type == Bill::kTypeIncome ? s.choose_asset_for_income() : s.choose_asset_for_outcome());
}

// Picking "no asset" counts as a choice too, so a category selected later does not put one back.
void SubmitBillPresenterImpl::onAssetPicked(const std::optional<Asset>& asset) {
    _assetChosen = true;
    _onSetAsset(_getBillType(), asset);
}

void SubmitBillPresenterImpl::onCategorySelected(const std::optional<Category>& category) {
    if (_view) _view->hideSoftKeyboard();
    _hideImagePanel();
    _loadAssetByChooseCategory(category);
}

// Suggests the asset last used with the category, for new bills only and until the user picks one.
// _assetChosen is left alone, so the next category can replace the suggestion. When no asset is
// found, or it is hidden, the field is emptied.
void SubmitBillPresenterImpl::_loadAssetByChooseCategory(const std::optional<Category>& category) {
    if (_editBill || !showAsset() || !category || _assetChosen) return;
    const qint64 assetId = BillDao().findLastBillByCategory(_loginUserId(), *category);
    std::optional<Asset> asset;
    if (assetId > 0)
        if (const AssetDao::Ptr found = AssetDao().findById(assetId); found && found->status != Asset::kStatusHidden)
            asset = *found;
    _onSetAsset(category->type, asset);
}

// Routes the keypad text by the active check. A bill has either a fee or a coupon, so typing one
// resets the other to 0. Only a change of the amount itself is passed on to the conversion values.
void SubmitBillPresenterImpl::onCalculatorChange(double value, const QString& text) {
    if (!_filled) _typedBeforeFill = true;
    if (_state.feeCheck.value()) {
        _state.feeValue.setValue(text);
        _state.couponValue.setValue(QStringLiteral("0"));
    } else if (_state.couponCheck.value()) {
        _state.couponValue.setValue(text);
        _state.feeValue.setValue(QStringLiteral("0"));
    } else {
        _state.money.setValue(text);
        std::optional<CurrencyValues> values = _state.currencyValues.value();
        if (values && CurrencyValues::onSrcValueChange(&*values, value)) _state.currencyValues.update(values, true);
    }
}

void SubmitBillPresenterImpl::onCurrencyConverted(const CurrencyValues& values) {
    _updateCalculateValue(entryMoneyText(values.srcValue));
}

// The route by which the presenter puts text into the keypad; without a calculator it does
// nothing.
void SubmitBillPresenterImpl::_updateCalculateValue(const QString& text) {
    if (_calculator) _calculator->setText(text);
}

// Acts on feeCheck as it stands, so the check must be flipped before the call.
void SubmitBillPresenterImpl::_switchTransfee() {
    if (_state.feeCheck.value()) {
        _updateCalculateValue(_state.feeValue.value());
        if (_view) _view->showTransfeeLayout(true);
        // Cleared directly, because _closeCoupon() would load the amount into the keypad over the
        // fee just put there.
        _state.couponCheck.setValue(false);
    } else {
        _closeFee();
    }
    if (_view) _view->scrollChipIntoView(BillEntryChip::Fee, _state.feeCheck.value());
    if (_view) _view->hideSoftKeyboard();
    _hideImagePanel();
    if (_view) _view->refreshForm();
}

// Mirror of _switchTransfee(): couponCheck must already be flipped, and feeCheck is cleared
// directly so the coupon text stays in the keypad.
void SubmitBillPresenterImpl::_switchCoupon() {
    if (_state.couponCheck.value()) {
        _updateCalculateValue(_state.couponValue.value());
        if (_view) _view->showTransfeeLayout(true);
        _state.feeCheck.setValue(false);
    } else {
        _closeCoupon();
    }
    if (_view) _view->scrollChipIntoView(BillEntryChip::Coupon, _state.couponCheck.value());
    if (_view) _view->hideSoftKeyboard();
    _hideImagePanel();
    if (_view) _view->refreshForm();
}

// The check goes off before the keypad gets the amount: onCalculatorChange() routes by it and
// would file the amount as a fee if the keypad reported it while the check was on. The typed fee
// itself is kept. The layout stays open while the coupon is being typed.
void SubmitBillPresenterImpl::_closeFee() {
    _state.feeCheck.setValue(false);
    _updateCalculateValue(_state.money.value());
    if (_view) _view->showTransfeeLayout(_state.couponCheck.value());
}

void SubmitBillPresenterImpl::_closeCoupon() {
    _state.couponCheck.setValue(false);
    _updateCalculateValue(_state.money.value());
    if (_view) _view->showTransfeeLayout(_state.feeCheck.value());
}

// After the first call the layout may still be open for the fee; the second finds both checks off
// and hides it.
void SubmitBillPresenterImpl::_hideTransfeeLayout() {
    _closeCoupon();
    _closeFee();
}

// Toggles the panel. Opening it closes the fee and coupon inputs; closing it copies its
// attachments into _images, which getFinalImages() reads.
void SubmitBillPresenterImpl::_switchImage() {
    if (_view) _view->hideSoftKeyboard();
    const bool open = _state.imageCheck.value();
    if (open) {
        IBillImagePanel* panel = _view ? _view->imagePanel() : nullptr;
        if (panel && !panel->isImagePrepared()) {
            functions::toast(S::current().bill_image_is_uploading());
            // Leaves imageCheck on, so the panel stays open until the pictures are ready. Callers
            // of _hideImagePanel() go on regardless.
            return;
        }
        if (panel) _images = panel->items();
    }
    _state.imageCheck.setValue(!open);
    if (!open) _hideTransfeeLayout();
    if (_view) _view->scrollChipIntoView(BillEntryChip::Image, !open);
    if (_view) _view->refreshForm();
}

// The check is needed because _switchImage() toggles: called on a closed panel, it would open it.
void SubmitBillPresenterImpl::_hideImagePanel() {
    if (_state.imageCheck.value()) _switchImage();
}

double SubmitBillPresenterImpl::getTotalMoney() const { return CalculatePanelState::calculateValue(_state.money.value()); }

// Folds the two fields back into the signed form the bill stores: fee 2 gives 2, coupon 1.5 gives
// -1.5. If both were above 0, the fee would win.
double SubmitBillPresenterImpl::getFeeOrCoupon() const {
    const double fee = CalculatePanelState::calculateValue(_state.feeValue.value());
    const double coupon = CalculatePanelState::calculateValue(_state.couponValue.value());
    if (fee > 0) return fee;
    if (coupon > 0) return -coupon;
    return 0;
}

std::optional<CurrencyExtra> SubmitBillPresenterImpl::getCurrencyExtra() const {
    const std::optional<Asset> asset = _getChooseAsset();
    const std::optional<CurrencyValues>& values = _state.currencyValues.value();
    return CurrencyValues::getCurrencyExtra(_getBillType(), asset ? &*asset : nullptr, values ? &*values : nullptr,
                                            UserApiConfigs::getBaseCurrency());
}

// No pictures give nullopt, not an empty list, so the bill's images field is unset.
std::optional<QStringList> SubmitBillPresenterImpl::getFinalImages() const {
    if (_images.isEmpty()) return std::nullopt;
    QStringList keys;
    for (const BillImageItem& item : _images) keys.append(item.key);
    return keys;
}

// True only when the bill was written. Each refusal shows its message, except that of a save
// already running, which is silent.
bool SubmitBillPresenterImpl::_onSave(bool again, double value) {
    static_cast<void>(value);  // the form evaluates its own expression
    // One save at a time: a held key or an event answered inside a save
    // must not record the bill twice.
    if (_saving) return false;
    _saving = true;
    // Resets the flag on each way out, early returns and exceptions included; a flag left on would
    // block further saves.
    struct SavingReset {
        bool& flag;
        ~SavingReset() { flag = false; }
    } savingReset{_saving};

    // The open image panel's attachments count, once they all have keys.
    if (_state.imageCheck.value()) {
        if (IBillImagePanel* panel = _view ? _view->imagePanel() : nullptr) {
            if (!panel->isImagePrepared()) {
                functions::toast(S::current().bill_image_is_uploading());
                return false;
            }
            _images = panel->items();
        }
    }
    const S& s = S::current();
    const int type = _getBillType();
    const double total = getTotalMoney();
    // Written as a negation so that a result that is not a number is refused together with zero
    // and negative sums.
    if (!(total > 0)) {
        const bool transfer = type == Bill::kTypeTransfer || type == Bill::kTypeCreditRepay;
        functions::toastError(transfer ? s.transfer_out_value_empty() : s.alert_no_money());
        return false;
    }
    // The keypad gives at most 8 whole digits; a larger sum is refused, not
    // saved. The amount an edited bill opened with stays savable.
    if (CalculatePanelState::exceedsAmountLimit(total) && !(_editBill && total == _initTotal)) {
        // Example: a bill opened with 123456789 can be saved with a new remark, but changing the
        // amount to 123456790 is refused.
        functions::toastError(s.bill_money_too_large());
        return false;
    }
    if (type == Bill::kTypeSpend || type == Bill::kTypeIncome || type == Bill::kTypeBaoxiao)
        return _onSaveSpendOrIncome(type, again);
    if (type == Bill::kTypeTransfer || type == Bill::kTypeCreditRepay) return _onSaveTransfer(again);
    functions::toastError(S::current().bill_type_unsupported());
    return false;
}

// Equality passes: with a total of 10, a fee of 10 is accepted and a coupon of 12 (passed as -12)
// is refused.
bool SubmitBillPresenterImpl::_checkFeeBound(double fee, double total) const {
    const S& s = S::current();
    if (fee > 0 && total < fee) {
        functions::toast(s.bill_fee_can_not_than_total_money());
        return false;
    }
    if (fee < 0 && total < std::abs(fee)) {
        functions::toast(s.bill_coupon_can_not_than_total_money());
        return false;
    }
    return true;
}

// False means a conversion is needed and its dialog was requested. The save ends there and is not
// resumed here, so the user has to save again afterwards.
bool SubmitBillPresenterImpl::_checkCurrency() {
    const int type = _getBillType();
    const std::optional<Asset> asset = _getChooseAsset();
    const std::optional<Asset>& target = _state.inAsset.value();
    const std::optional<CurrencyValues>& values = _state.currencyValues.value();
    if (!CurrencyValues::needConvert(type, asset ? &*asset : nullptr, target ? &*target : nullptr,
                                     values ? &*values : nullptr))
        return true;
    if (_view) {
        std::optional<QString> currency;
        // An asset without a currency counts as being in the base currency. Without an asset the
        // dialog gets no symbol.
        if (asset) currency = asset->currency.value_or(UserApiConfigs::getBaseCurrency());
        _view->openCurrencyConvert(currency);
    }
    return false;
}

// Sets the fields both save paths share, on a copy of the source bill or a blank one. Category,
// assets and tags are left to the callers. An edit keeps its id and so replaces its own row.
void SubmitBillPresenterImpl::_handleBillData(Bill& bill, double feeOrCoupon, double total,
                                              const std::optional<CurrencyExtra>& curr) {
    const qint64 now = zelto::clock::nowSeconds();
    const int formType = _getBillType();
    if (!_editBill) {
        bill.id = functions::generateId();
        bill.userid = _loginUserId();
        bill.type = formType;
        bill.createtime = now;
    } else {
        if (_isCopy) {
            // The new id makes the copy a row of its own. The entries cleared below belong to the
            // source bill and must not be carried along.
            bill.id = functions::generateId();
            if (bill.extra) {
                bill.extra->bxs.reset();
                bill.extra->rfds.reset();
                bill.extra->bxsid = -1;
                bill.extra->refundsid = -1;
            }
        }
        // An existing bill changes type only within the spending group (0 to 5 and back) or when
        // the form is on a transfer or repayment. An income bill otherwise stays income.
        if ((entryIsSpendType(bill.type) && entryIsSpendType(formType)) || formType == Bill::kTypeTransfer ||
            formType == Bill::kTypeCreditRepay)
            bill.type = formType;
    }
    bill.updatetime = now;
    bill.bookId = formBookId();
    const QString remark = _state.remark.value().trimmed();
    bill.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    // Fee and coupon both reduce the amount: a total of 100 with 2 or -2 gives 98.
    double money = total;
    if (feeOrCoupon != 0) money = Decimal::sub(total, std::abs(feeOrCoupon));
    // When the conversion's target is the currency of the chosen asset, the converted value
    // replaces the amount, because the spending and income path adds bill.money to that asset's
    // balance.
    if (curr) {
        const std::optional<Asset> asset = _getChooseAsset();
        if (asset && asset->currency.value_or(UserApiConfigs::getBaseCurrency()) == curr->targetSymbol)
            money = curr->targetValue;
    }
    bill.money = money;
    bill.setCurrencyExtra(curr);
    bill.status = Bill::kStatusChanged;
    bill.time = _state.date.value().isValid() ? _state.date.value().toSecsSinceEpoch() : now;
    bill.images = getFinalImages();
    bill.setFlag(_state.billFlag.value());
    bill.setFeeOrCoupon(feeOrCoupon);
}

bool SubmitBillPresenterImpl::_onSaveSpendOrIncome(int type, bool again) {
    // Reimbursable spending has no category choice of its own and uses the one made for spending.
    const int cateKey = type == Bill::kTypeBaoxiao ? Bill::kTypeSpend : type;
    const std::optional<Category> category = _state.chooseCategory.get(formBookId(), cateKey);
    if (!category) {
        functions::toastError(S::current().bill_choose_a_category());
        return false;
    }
    if (!_checkCurrency()) return false;
    const bool wasEdit = _isEdit;
    const double oldMoney = _editBill ? _editBill->money : 0;
    Bill bill = _editBill.value_or(Bill());
    const double f = getFeeOrCoupon();
    const double total = getTotalMoney();
    if (!_checkFeeBound(f, total)) return false;
    _handleBillData(bill, f, total, getCurrencyExtra());
    bill.cateid = category->id;
    bill.category = category;
    // A category tied to a book decides the bill's book, so this must come after
    // _handleBillData(), which sets the form's book.
    if (category->bookId) bill.bookId = *category->bookId;
    const std::optional<Asset> chosen = _getChooseAsset();

    // The balances: revert the edited bill on the asset it was loaded with,
    // then apply the bill on its asset (the same record when both are one).
    EntryAssetCache cache;
    // a is the asset that carries the old amount, b the one to carry the new; -1 means none. A
    // locked edit takes b from a, whatever the form shows.
    const qint64 a = wasEdit && _loadedAsset ? _loadedAsset->assetId : -1;
    const bool locked = wasEdit && !_canChangeAsset();
    const qint64 b = locked ? a : (chosen ? chosen->assetId : -1);
    // An edit of, say, only the remark touches no balance and sends no asset events. The same
    // holds when there was no asset before and there is none now.
    const bool unchanged = wasEdit && ((a > 0 && a == b && bill.money == oldMoney) || (a <= 0 && b <= 0));
    const double sign = type == Bill::kTypeIncome ? 1 : -1;
    if (!unchanged) {
        // Example for spending: 30 on asset A edited to 50 gives A +30, then -50, so -20 in all.
        // Moved to asset B, A gets +30 and B -50. For income the signs are reversed.
        if (wasEdit && a > 0) entryAddMoney(cache.seed(*_loadedAsset), -sign * oldMoney);
        if (b > 0) {
            Asset* target = b == a ? cache.seed(*_loadedAsset) : cache.seed(*chosen);
            entryAddMoney(target, sign * bill.money);
        }
    }
    bill.setAsset(locked ? (_loadedAsset ? &*_loadedAsset : nullptr) : (chosen ? &*chosen : nullptr));
    bill.setTagList(_state.billTags.value());

    // Nothing in the form has been changed up to here, so after a failed write the user can try
    // again with the same input.
    if (!entryWrite(bill, cache, _loginUserId(), _writeHook, "bill")) return false;
    if (!unchanged) {
        for (const Asset& asset : cache.assets())
            eventBus().sendEvent(EventNames::assetDetailChangeSingle, QVariant::fromValue(asset));
        eventBus().sendEvent(EventNames::assetRefreshLocal);
    }
    _afterSaveBill(again, bill, wasEdit);
    return true;
}

// Needs two different assets and, where required, a conversion. A repayment takes its source from
// the transfer key as well.
bool SubmitBillPresenterImpl::_onSaveTransfer(bool again) {
    const S& s = S::current();
    const std::optional<Asset> from = _state.outAsset.get(Bill::kTypeTransfer);
    if (!from) {
        functions::toast(s.error_no_transfer_out_asset());
        return false;
    }
    const std::optional<Asset> target = _state.inAsset.value();
    if (!target) {
        functions::toast(s.error_no_transfer_in_asset());
        return false;
    }
    if (target->assetId == from->assetId) {
        functions::toast(s.transfer_asset_can_not_same());
        return false;
    }
    if (!_checkCurrency()) return false;
    const double f = getFeeOrCoupon();
    const double total = getTotalMoney();
    if (!_checkFeeBound(f, total)) return false;
    const bool wasEdit = _isEdit;
    // The old ids and amounts are what an edit must take back. A new bill or a copy has nothing to
    // revert, so it gets -1 and 0.
    const qint64 oldFrom = wasEdit ? _editBill->fromid : -1;
    const qint64 oldTarget = wasEdit ? _editBill->targetid : -1;
    const double oldMoney = wasEdit ? _editBill->money : 0;
    const double oldFee = wasEdit && _editBill->extra ? _editBill->extra->transfee : 0;
    const std::optional<CurrencyExtra> oldCurr = wasEdit ? _editBill->getCurrencyExtra() : std::nullopt;
    Bill bill = _editBill.value_or(Bill());
    _handleBillData(bill, f, total, getCurrencyExtra());
    bill.setTransfer(*from, *target);
    bill.setTagList(_state.billTags.value());

    const double fee = bill.extra ? bill.extra->transfee : 0;
    // Old and new amounts go through the same two helpers, so an edit takes back what the same
    // rule gives for the old bill.
    const double newOut = AssetDataHelper::getTransferFromAssetMoney(bill.money, fee);
    const double newIn = AssetDataHelper::get_transfer_target_asset_money(bill.getCurrencyExtra(), bill.money, fee);
    const double oldOut = AssetDataHelper::getTransferFromAssetMoney(oldMoney, oldFee);
    const double oldIn = AssetDataHelper::get_transfer_target_asset_money(oldCurr, oldMoney, oldFee);
    EntryAssetCache cache;
    Asset* out = cache.seed(*from);
    Asset* in = cache.seed(*target);
    if (wasEdit) {
        // Same source: only the difference is applied, so 100 before and 130 now gives -30.
        // Another source: the new one gets -130 and the old one +100.
        if (oldFrom == out->assetId) {
            entryAddMoney(out, Decimal::sub(oldOut, newOut));
        } else {
            entryAddMoney(out, -newOut);
            // Looking the old asset up in the cache keeps a swap right. If A to B becomes B to A
            // with 100, the old source A is the record of the new target, so it collects +100 here
            // and +100 below, and B ends at -200.
            if (Asset* old = cache.get(oldFrom)) entryAddMoney(old, oldOut);
            else logger::logd(QStringLiteral("transfer edit: old out asset %1 is gone, not reverted").arg(oldFrom));
        }
        if (oldTarget == in->assetId) {
            // The target mirrors the source: from 100 to 130 it gains 30. If the old asset is
            // gone, its part is skipped with a log line and the save goes on.
            entryAddMoney(in, Decimal::sub(newIn, oldIn));
        } else {
            entryAddMoney(in, newIn);
            if (Asset* old = cache.get(oldTarget)) entryAddMoney(old, -oldIn);
            else logger::logd(QStringLiteral("transfer edit: old target asset %1 is gone, not reverted").arg(oldTarget));
        }
    } else {
        entryAddMoney(out, -newOut);
        entryAddMoney(in, newIn);
        // The last payment time only moves forward, and a missing one counts as -1. Entering an
        // older repayment later leaves it unchanged.
        if (bill.type == Bill::kTypeCreditRepay && in->lastPayTime.value_or(-1) < bill.time) in->lastPayTime = bill.time;
    }
    if (!entryWrite(bill, cache, _loginUserId(), _writeHook, "transfer")) return false;
    // The form keeps the balances it shows in step with what was written.
    for (const Asset& asset : cache.assets()) {
        if (asset.assetId == from->assetId) _state.outAsset.change(Bill::kTypeTransfer, asset);
        if (asset.assetId == target->assetId) _state.inAsset.update(asset, true);
    }
    for (const Asset& asset : cache.assets())
        eventBus().sendEvent(EventNames::assetDetailChangeSingle, QVariant::fromValue(asset));
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    _afterSaveBill(again, bill, wasEdit);
    return true;
}

// Runs only after a successful write. wasEdit is passed in because the reset clears _isEdit, and
// bill is the caller's own copy, so clearing _editBill does not affect it.
void SubmitBillPresenterImpl::_afterSaveBill(bool again, const Bill& bill, bool wasEdit) {
    // A push function that has been set replaces the syncer's push. The push result is not looked
    // at, so it can't turn the save into a failure.
    if (_push) _push();
    else static_cast<void>(DataSyncerV2::instance().startPush());
    eventBus().sendEvent(wasEdit ? EventNames::billEdit : EventNames::billAdd, QVariant::fromValue(bill));
    if (again) {
        _resetAllState();
        functions::toast(S::current().bill_record_success());
    } else if (_view) {
        _view->closePage();
    }
}

// Turns the form into one for a new bill. Without clearing _editBill and _isEdit the next save
// would overwrite the bill just edited. Type, book, category, assets and flag are kept for the
// next entry.
void SubmitBillPresenterImpl::_resetAllState() {
    _editBill.reset();
    _isEdit = false;
    _isCopy = false;
    _state.money.setValue(QStringLiteral("0"));
    _state.feeValue.setValue(QStringLiteral("0"));
    _state.couponValue.setValue(QStringLiteral("0"));
    const QDateTime date = _state.date.value().isValid() ? _state.date.value()
                                                         : QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    // One second later than the last bill, so bills entered in a row do not share a time.
    _state.date.setValue(date.addSecs(1));
    _state.remark.setValue(QString());
    if (_view)
        if (IBillImagePanel* panel = _view->imagePanel()) panel->clearImages();
    // Both copies of the attachments must go: an open panel supplies them at the next save, a
    // closed one leaves _images in use.
    _images.clear();
    _state.imageCheck.update(false, true);
    _state.currencyValues.update(std::nullopt, true);
    _state.billTags.update({}, true);
    if (_view) _view->refreshForm();
}

QString SubmitBillPresenterImpl::printDate(const QDateTime& date, bool withTime) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    // Midnight today is the base for the ranges below, each including its start and excluding its
    // end. One second before midnight is therefore yesterday, and a time from tomorrow on falls
    // through to the date formats.
    const qint64 today = now.date().startOfDay().toSecsSinceEpoch();
    const qint64 time = date.toSecsSinceEpoch();
    QString text;
    const S& s = S::current();
    if (time >= today && time < today + 86400) text = s.date_today();
    else if (time >= today - 86400 && time < today) text = s.date_yesterday();
    else if (time >= today - 172800 && time < today - 86400) text = s.date_qiantian();
    else if (date.toLocalTime().date().year() == now.date().year()) text = date_utils::time2ShortDate(time);
    else text = date_utils::format2Date(date.toLocalTime());
    if (withTime) {
        const QTime t = date.toLocalTime().time();
        // Hours and minutes are padded to two digits: five past nine gives "09:05".
        text += QStringLiteral(" %1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
    }
    return text;
}
