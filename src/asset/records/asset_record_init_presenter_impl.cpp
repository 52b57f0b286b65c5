/*
 * Sets up the asset records once through the server and decides which page the records open on.
 * checkInit moves the state from Running to Succeeded or Failed and reports each change, while the
 * request and the storing of its mark run in a free coroutine that touches no member. The stored
 * mark is what isSetUp and startTarget read later. A shared flag tells a resumed checkInit whether
 * its object still exists.
 */
#include "asset/records/asset_record_init_presenter_impl.h"

#include "core/config/user_api_configs.h"
#include "core/functions/confirmed_work.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_line_api.h"
#include "generated/l10n/s.h"
#include "utils/login_session.h"

AssetRecordInitPresenterImpl::AssetRecordInitPresenterImpl(std::function<void()> continuation,
                                                           std::function<void()> onChanged)
    : _continuation(std::move(continuation)), _onChanged(std::move(onChanged)) {}

// A suspended checkInit holds its own copy of this pointer, so it can still read the flag after
// the object is gone.
AssetRecordInitPresenterImpl::~AssetRecordInitPresenterImpl() { *_alive = false; }

bool AssetRecordInitPresenterImpl::isSetUp() {
    // A missing mark reads as 0 and so counts as not set up.
    return KV::getUserInt(QString::fromLatin1(kInitTimeKey), 0).value_or(0) != 0;
}

AssetRecordInitPresenterImpl::StartTarget AssetRecordInitPresenterImpl::startTarget() {
    if (!UserApiConfigs::isAssetRecordOpened()) return StartTarget::Nothing;
    return isSetUp() ? StartTarget::Trend : StartTarget::Setup;
}

// The state is stored before the callback runs, so a listener that reads state() sees the new
// value.
void AssetRecordInitPresenterImpl::_setState(State state) {
    _state = state;
    if (_onChanged) _onChanged();
}

namespace {

// The data half of the set-up: the server, then the stored mark and the
// user switch, also when the page is closed meanwhile (the server has then
// set the records up, and the next start must know it).
QCoro::Task<APIResult> assetRecordInitWork(QString userId) {
    APIResult result = co_await AssetLineAPI().init(userId);
    const qint64* mark = result.isSuccess() ? result.dataAs<qint64>() : nullptr;
    if (mark && *mark != 0) {
        KV::saveUserInt(QString::fromLatin1(AssetRecordInitPresenterImpl::kInitTimeKey), *mark);
        UserApiConfigs::updateUserSwitch(QString::fromLatin1(AssetRecordInitPresenterImpl::kSwitchKey), 1);
    }
    co_return result;
}

}  // namespace

QCoro::Task<bool> AssetRecordInitPresenterImpl::checkInit() {
    if (_state == State::Running || _state == State::Succeeded) co_return false;
    // Copied before the first suspension, because reading _alive through a destroyed object would
    // be invalid.
    const std::shared_ptr<bool> alive = _alive;
    _reason.clear();
    _setState(State::Running);
    const QString userId = LoginSession::current().loginUserId();
    const APIResult result = co_await ConfirmedWork::start(assetRecordInitWork(userId));
    const qint64* mark = result.isSuccess() ? result.dataAs<qint64>() : nullptr;
    const bool setUp = mark && *mark != 0;
    // Once the object is gone, no member may be touched: the caller still gets the outcome, but
    // neither the state callback nor the continuation runs.
    if (!*alive) co_return setUp;
    if (!setUp) {
        // A success without a mark would leave the records unusable.
        if (!result.isSuccess() && result.em && !result.em->isEmpty()) _reason = *result.em;
        else if (result.ec == APIResult::kTransportFailure) _reason = S::current().network_error_retry();
        else _reason = S::current().common_error_failed();
        _setState(State::Failed);
        co_return false;
    }
    _setState(State::Succeeded);
    // Moved to a local and cleared first, so it can run only once and stays valid even if it
    // destroys this presenter; no member is used after the call.
    std::function<void()> continuation = std::move(_continuation);
    _continuation = {};
    if (continuation) continuation();
    co_return true;
}
