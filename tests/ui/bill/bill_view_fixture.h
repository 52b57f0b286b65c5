/*
 * Gives bill view tests a common starting state by putting recorders in place of process-wide
 * services, and takes them out again while the fixture still exists. The toast sink and push
 * starter are installed for every test, the link recorder only when a test calls recordLinks().
 * Tests then read back what the views did from toasts, pushes and links.opened. Bills built by
 * bill() reach the database through saveBills(), and the tests send the matching events
 * themselves.
 */
#pragma once

// A shown window in English over a fresh profile and database, with a
// logged-in user "u1", recorded toasts, counted sync pushes and recorded
// page links, for the bill rows, the preview and the bill lists.
#include <QVariant>

#include "../base/shell_fixture.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "ui/bill/bill_handler.h"
#include "ui/bill/bill_page_links.h"
#include "utils/session_test_support.h"

// Records the pages the bill views open instead of opening them.
class RecordingBillPageLinks final : public BillPageLinks {
public:
    void openSubmitBill(QWidget*, const Bill& bill, bool isCopy) override {
        opened.append(QStringLiteral("%1 %2").arg(isCopy ? "copy" : "edit").arg(bill.id));
    }
    void openAppendDebt(QWidget*, const Bill& bill) override { opened.append(QStringLiteral("debt %1").arg(bill.id)); }
    void openNewRefund(QWidget*, const Bill& bill) override { opened.append(QStringLiteral("refund %1").arg(bill.id)); }
    void openEditRefund(QWidget*, const Bill& bill) override {
        opened.append(QStringLiteral("edit refund %1").arg(bill.id));
    }
    // Records the number of receipts and not the pack's id; a pack without a list counts as 0.
    void openBaoxiaoPack(QWidget*, const Bill& pack) override {
        opened.append(QStringLiteral("pack %1").arg(pack.packBills ? pack.packBills->size() : 0));
    }
    void openAssetDetails(QWidget*, qint64 assetId, const QString&) override {
        opened.append(QStringLiteral("asset %1").arg(assetId));
    }
    QStringList opened;
};

class BillViewFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        KV::init();
        EventBus::resetForTests();
        DBProvider::db().close();
        session.userId = QStringLiteral("u1");
        ToastSink::install(&toasts);
        // Captures this, so TearDown must remove it before the fixture is destroyed.
        bill_handler::setPushStarter([this] { ++pushes; });
    }
    // The services that point into the fixture are detached first. The shell goes down before the
    // database is closed and the event bus reset.
    void TearDown() override {
        BillPageLinks::install(nullptr);
        bill_handler::setPushStarter({});
        ToastSink::install(nullptr);
        ShellFixture::TearDown();
        DBProvider::db().close();
        EventBus::resetForTests();
        KV::resetForTests();
    }

    void recordLinks() { BillPageLinks::install(&links); }

    // Saving an id again replaces the stored bill, which is how tests edit one.
    static void saveBills(const QList<Bill>& bills) {
        for (const Bill& b : bills) BillDao().insertOrReplace(b);
    }

    // Declared first, so it is created before the other members here and destroyed after them.
    TestHome home;
    FakeLoginSession session;
    RecordingToastSink toasts;
    RecordingBillPageLinks links;
    int pushes = 0;
};

namespace billview {

// The fixed default time gives bills the same moment unless a test passes its own.
inline Bill bill(qint64 id, int type, double money, qint64 time = 1700000000) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u1");
    b.type = type;
    b.money = money;
    b.time = time;
    b.status = Bill::kStatusSynced;
    return b;
}

}  // namespace billview
