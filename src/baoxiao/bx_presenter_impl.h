#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "baoxiao/select_bill_notifier.h"
#include "bean/asset.h"
#include "bean/currency_values.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/keyword_filter.h"
#include "database/bill_dao.h"

// The reimbursement page's logic: loading its bills, reimbursing a selection
// into an asset and cancelling the reimbursements of a selection. The server
// decides; the local database then takes what it answered, each change in
// one transaction, and "asset.refresh_local", "bill.main_refresh_local" and
// "bill.baoxiao_change" follow the commit, in this order.
class IBxPresenter {
public:
    virtual ~IBxPresenter() = default;
    virtual BillDao::List refresh(BXFilterType type, const BookFilter& book,
                                  const std::optional<KeywordFilter>& keyword) = 0;
    virtual QCoro::Task<bool> doBaoxiao(std::optional<Asset> asset, SelectBillNotifier::Selection selection,
                                        double amount, QDateTime time, std::optional<CurrencyValues> values,
                                        std::optional<QStringList> images, QString remark,
                                        std::optional<QStringList> tagIds) = 0;
    virtual QCoro::Task<bool> cancelBaoXiao(SelectBillNotifier::Selection selection) = 0;
};

class BxPresenterImpl final : public IBxPresenter {
public:
    // The synchronised reimbursable bills of the filter's first book, newest
    // first.
    BillDao::List refresh(BXFilterType type, const BookFilter& book,
                          const std::optional<KeywordFilter>& keyword) override;
    // False when nothing was stored: an amount (or a conversion) of 0 or
    // less (with a toast), a refused request, an answer without data, or a
    // failed write.
    QCoro::Task<bool> doBaoxiao(std::optional<Asset> asset, SelectBillNotifier::Selection selection, double amount,
                                QDateTime time, std::optional<CurrencyValues> values,
                                std::optional<QStringList> images, QString remark,
                                std::optional<QStringList> tagIds) override;
    // False when the server refused or the local write failed; then nothing
    // changed locally.
    QCoro::Task<bool> cancelBaoXiao(SelectBillNotifier::Selection selection) override;

    // The per-bill amounts of a reimbursement, the bills taken oldest first
    // (time, then pack id, then id): each gets what is open on it from what
    // is left, the last one the rest. With a conversion its three amounts
    // are shared out by the same rule.
    static nlohmann::ordered_json buildAmounts(QList<Bill> bills, double amount,
                                               const std::optional<CurrencyValues>& values);
    // Oldest first: by time, then pack id, then id.
    static void _sortByTimAsc(QList<Bill>& bills);

private:
    BillDao::List _doLoad(BXFilterType type, const BookFilter& book, const std::optional<KeywordFilter>& keyword);
    // Takes the cancelled reimbursements out of the local books: the
    // received bills' money off their assets, the bills' "bxs" cleared and
    // the received bills deleted. Throws DbError; the caller's transaction
    // keeps it all or nothing.
    static void _processUnBaoxiaoAssets(const SelectBillNotifier::Selection& selection);
    static void _postChanged();
};
