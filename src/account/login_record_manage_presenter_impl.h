#pragma once

#include <QList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/login_record.h"

// The logged-in devices of the account: one load per opening of the page,
// and the removal of a record, which changes only the shown list. A failed
// load leaves an empty list, not a page that waits for ever.
class LoginRecordManagePresenterImpl {
public:
    LoginRecordManagePresenterImpl();
    ~LoginRecordManagePresenterImpl();

    // None while loading.
    const std::optional<QList<LoginRecord>>& records() const { return _records; }
    void setListener(std::function<void()> listener) { _listener = std::move(listener); }

    // "account/loginrecords2".
    QCoro::Task<> load();
    // "account/removelogin" for the record at the index of the shown list;
    // the record of this device is never removed.
    QCoro::Task<bool> doDelete(int index);

private:
    void _changed();

    std::optional<QList<LoginRecord>> _records;
    std::function<void()> _listener;
    bool _deleting = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
