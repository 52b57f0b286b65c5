#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "asset/debt_bill_writer.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/book.h"

class PayDebtView {
public:
    virtual ~PayDebtView() = default;
    // saved: the bills and the assets are stored (the page closes).
    virtual void onFinished(bool saved) = 0;
};

// Repays a debt (9, interest 10) or collects on a loan (4, interest 11):
// all local, the bills and the moved assets in one transaction.
class PayDebtPresenterImpl {
public:
    explicit PayDebtPresenterImpl(PayDebtView* view) : _view(view) {}
    void detachView() { _view = nullptr; }

    DebtBillWriter& writer() { return _writer; }
    bool saving() const { return _saving; }

    // The principal of a repayment larger than what is still owed (or of a
    // collection larger than what is still lent): the page asks first.
    static bool exceedsBalance(const Asset& debt, double principal);

    // False when nothing was stored.
    QCoro::Task<bool> savePayBill(Book book, Asset debt, std::optional<Asset> account, double principal,
                                  double interest, int type, QString remark, qint64 time,
                                  std::optional<QStringList> images);
    // The interest bill, not yet written.
    static Bill _buildLiXiBill(const Book& book, const Asset& debt, const std::optional<Asset>& account, double interest,
                               qint64 time, const QString& remark);

private:
    PayDebtView* _view;
    DebtBillWriter _writer;
    bool _saving = false;
};
