#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/currency_values.h"
#include "bean/tag.h"

class AssetCache;

// The refund form's logic: who may open it, the amount, the currency check,
// the request and what its answer changes locally. The server makes or
// changes the refund (type 20) and the source bill's record of it; the
// answer's bills and the accounts they move are stored in one transaction,
// and the events follow the commit.
class RefundSubmitPresenterImpl {
public:
    enum class Entry { refused, open };

    // A new refund of the bill: logged in, the user's own bill, spending or
    // reimbursable spending; else a toast and `refused`.
    static Entry checkNewRefund(const Bill& source);
    // Editing a refund: the same login and owner checks, and a refund bill.
    static Entry checkEditRefund(const Bill& refund);

    // What is still open on the source: its money less what was refunded
    // (the plain difference, not rounded), 0 when nothing is left or there
    // is no source.
    static double restMoney(const std::optional<Bill>& source);
    // The typed amount, or the rest of the source for an empty text.
    static double getRefundMoney(const QString& text, const std::optional<Bill>& source);
    // Whether a conversion must be entered first (none is set yet): the
    // source bill carries currency data, or the money goes to an account
    // outside the base currency.
    static bool needsCurrency(const Bill& source, const std::optional<Asset>& account,
                              const std::optional<CurrencyValues>& values);
    // What the conversion dialog starts from: the values set, else the
    // source's currency (the base currency when it has none) into the
    // account's (none without an account).
    static CurrencyValues currencyDialogValues(const Bill& source, const std::optional<Asset>& account,
                                               double amount, const std::optional<CurrencyValues>& values);
    // The request's "v".
    static nlohmann::ordered_json buildRefundData(double money, qint64 time, const QString& remark,
                                                  const std::optional<Bill>& editing,
                                                  const std::optional<Asset>& account,
                                                  const std::optional<QStringList>& images,
                                                  const std::optional<CurrencyValues>& values,
                                                  const QList<Tag>& tags);

    bool saving() const { return _saving; }
    // Sends the refund; true when the server made it and the local books
    // took it. False, with nothing changed, when the server refused or the
    // write failed.
    QCoro::Task<bool> submit(Bill source, std::optional<Bill> editing, std::optional<Asset> account,
                             nlohmann::ordered_json data, double money, std::optional<CurrencyValues> values);

    // The account balances of a new or edited refund: the new account
    // raised by the new amount, the old refund's account lowered by the old
    // one, each account written once. Gives the accounts written. Throws
    // DbError.
    static QList<Asset> _processAsset(const std::optional<Bill>& oldRefund, const std::optional<Asset>& account,
                                      double amount, const std::optional<CurrencyValues>& values);

private:
    static void _changeAssetMoney(AssetCache& cache, qint64 assetId, double amount,
                                  const std::optional<CurrencyExtra>& currency, bool add);

    bool _saving = false;
};
