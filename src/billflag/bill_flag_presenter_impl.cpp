/*
 * Edits a bill's flag bits in a dialog and can switch the whole feature off. Switching off takes
 * effect in the dialog at once, but is stored and sent only after the alert is confirmed;
 * cancelling restores it. Both ways of finishing meet in _onConfirm, which reports a single time.
 */
#include "billflag/bill_flag_presenter_impl.h"

#include <nlohmann/json.hpp>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "core/config/user_api_configs.h"
#include "core/network/api/user_api.h"

namespace {

// An empty hook means the real server call is made.
BillFlagPresenterImpl::UpdateConfig& billFlagUpdateConfigHook() {
    static BillFlagPresenterImpl::UpdateConfig hook;
    return hook;
}

}  // namespace

void BillFlagPresenterImpl::setUpdateConfigForTests(UpdateConfig call) { billFlagUpdateConfigHook() = std::move(call); }

BillFlagPresenterImpl::BillFlagPresenterImpl(BillFlagContract::View* view, int flag, int billType, Callback callback)
    : _view(view), _flag(flag), _billType(billType), _callback(std::move(callback)) {}

bool BillFlagPresenterImpl::showBudgetBox() const { return _billType != Bill::kTypeIncome; }

void BillFlagPresenterImpl::_toggleFlag(int bit) {
    if (!_isOn) return;
    // With flag 3, toggling bit 1 gives 2; toggling it again gives 3.
    _flag = isChecked(bit) ? (_flag & ~bit) : (_flag | bit);
    if (_view) _view->refresh();
}

void BillFlagPresenterImpl::_onConfirm() {
    if (_reported) return;
    // Set before the view is called, so a second confirm during closing does nothing.
    _reported = true;
    // Closing may delete the dialog that holds this presenter: nothing of
    // it is read after.
    const Callback callback = _callback;
    const bool on = _isOn;
    const int flag = on ? _flag : 0;
    if (_view) _view->closeDialog();
    if (callback) callback(on, flag);
}

void BillFlagPresenterImpl::_onClose() {
    _isOn = !_isOn;
    if (_view) _view->refresh();
    if (!_isOn && _view) _view->showCloseAlert();
}

void BillFlagPresenterImpl::onCloseAlertConfirmed() {
    if (_isOn) return;
    // Must come before _onConfirm, which may delete this presenter.
    _updateApiConfig();
    _onConfirm();
}

void BillFlagPresenterImpl::onCloseAlertCancelled() {
    // After a confirmed switch-off, a late dismissal of the alert must not turn the feature on
    // again.
    if (_isOn || _reported) return;
    _isOn = true;
    if (_view) _view->refresh();
}

void BillFlagPresenterImpl::_updateApiConfig() {
    if (_isOn) return;
    UserApiConfigs::updateUserSwitch(QStringLiteral("billflag"), 0);
    nlohmann::ordered_json config;
    config["billflag"] = false;
    const QString userId = AccountManager::instance().getLoginUserId();
    if (const UpdateConfig& hook = billFlagUpdateConfigHook()) {
        hook(userId, config);
        return;
    }
    // The reply is not awaited: the server frame shows a failure itself.
    static_cast<void>(UserAPI().updateConfig(userId, config));
}
