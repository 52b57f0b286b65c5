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

class AppendDebtView {
public:
    virtual ~AppendDebtView() = default;
    // saved: the bill and the assets are stored (the page closes); else the
    // page stays for another try.
    virtual void onFinished(bool saved) = 0;
};

// Adds a borrowing (6) to a debt or a lending (7) to a loan, or edits such
// a bill: all local, the bill and the moved assets in one transaction.
class AppendDebtPresenterImpl {
public:
    explicit AppendDebtPresenterImpl(AppendDebtView* view) : _view(view) {}
    void detachView() { _view = nullptr; }

    DebtBillWriter& writer() { return _writer; }
    bool saving() const { return _saving; }

    // False when nothing was stored (a save running, another currency, a
    // failed write).
    QCoro::Task<bool> saveAppendBill(Book book, Asset debt, std::optional<Asset> account, double amount, int type,
                                     QString remark, qint64 time, std::optional<QStringList> images);
    QCoro::Task<bool> saveEditBill(Book book, Bill bill, std::optional<Asset> debt, std::optional<Asset> account,
                                   double amount, QString remark, qint64 time, std::optional<QStringList> images);

private:
    QCoro::Task<bool> _processBill(Book book, Bill bill, std::optional<Asset> debt, std::optional<Asset> account,
                                   double amount, QString remark, qint64 time, qint64 earlierAccountId,
                                   double earlierAmount, std::optional<QStringList> images);

    AppendDebtView* _view;
    DebtBillWriter _writer;
    bool _saving = false;
};
