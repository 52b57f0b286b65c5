#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/book.h"

// What adding to, repaying and collecting on a debt or loan share: the
// currency check of the money account, the one-transaction write of the
// bills with every asset they move, then the push and the events.
class DebtBillWriter {
public:
    // A test seam: runs inside the transaction after the bills are written.
    std::function<void()> writeHook;
    // Replaces DataSyncerV2::startPush (tests).
    std::function<QCoro::Task<bool>()> push;

    // The account's currency (none: the base currency) differs from the
    // debt's: the money cannot move 1:1. Toasts and answers true then.
    static bool refuseOtherCurrency(const Asset& debt, const std::optional<Asset>& account);
    // The asset as it is stored now (the page's copy may be older than a
    // bill recorded since); the copy itself when it is not stored.
    static void reload(std::optional<Asset>& asset);
    static void reload(Asset& asset);
    // The book's id, and its name unless it is the local default book.
    static void applyBook(Bill& bill, const Book& book);

    // Runs `moveAssets` (which stores the accounts it moves), then writes
    // the bills and the debt, all in one transaction. False (with a toast)
    // when a write failed: then nothing is stored.
    bool write(const QList<Bill>& bills, const std::optional<Asset>& debt, const std::function<void()>& moveAssets) const;
    // "asset.refresh_local" and "asset.detail_change_single" with the debt.
    static void announce(const std::optional<Asset>& debt);
    // The push, best effort: one that cannot start leaves the bills for the
    // next one. Its result.
    QCoro::Task<bool> startPush() const;
    // The end of a save: when stored, the events, done(true) (the page may
    // close and its presenter go there) and the push; else done(false).
    // Whether it was stored.
    static QCoro::Task<bool> finish(DebtBillWriter writer, bool stored, std::optional<Asset> debt,
                                    std::function<void(bool saved)> done);
};
