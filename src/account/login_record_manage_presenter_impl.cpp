/*
 * Holds the account's login records for a page: loads them, deletes one by its index and tells the
 * listener after a change. Both calls check the alive flag after their request before touching
 * members.
 */
#include "account/login_record_manage_presenter_impl.h"

#include "account/account_manager.h"
#include "core/network/api/account_api.h"

LoginRecordManagePresenterImpl::LoginRecordManagePresenterImpl() = default;

LoginRecordManagePresenterImpl::~LoginRecordManagePresenterImpl() { *_alive = false; }

void LoginRecordManagePresenterImpl::_changed() {
    if (_listener) _listener();
}

QCoro::Task<> LoginRecordManagePresenterImpl::load() {
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await AccountAPI().getLoginRecords(accountManager().getLoginUserId());
    if (!*alive) co_return;
    const auto* list = result.isSuccess() ? result.dataAs<QList<LoginRecord>>() : nullptr;
    // A failed load leaves an empty list, replacing older records, so the page is told either way.
    _records = list ? *list : QList<LoginRecord>();
    _changed();
}

QCoro::Task<bool> LoginRecordManagePresenterImpl::doDelete(int index) {
    // One deletion at a time; an index outside the loaded list and the current login are refused
    // before a request is sent.
    if (_deleting || !_records || index < 0 || index >= _records->size()) co_return false;
    // Copied, because a load during the request can replace the list.
    const LoginRecord record = _records->at(index);
    if (record.isCurrentLogin()) co_return false;
    _deleting = true;
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await AccountAPI().removeLoginRecord(accountManager().getLoginUserId(),
                                                                     record.id.value_or(0),
                                                                     record.deviceid.value_or(QString()));
    if (!*alive) co_return result.isSuccess();
    _deleting = false;
    if (!result.isSuccess()) co_return false;
    // The list may have changed meanwhile: remove the record itself.
    for (int i = 0; i < _records->size(); ++i) {
        if (_records->at(i).id == record.id && _records->at(i).deviceid == record.deviceid) {
            _records->removeAt(i);
            break;
        }
    }
    _changed();
    co_return true;
}
