#pragma once

#include <functional>

#include "endpoint_module.h"

// The installment module: the user's installment plans on credit cards. The
// asset list sends each card with its plans ("installs").
//   installment/list    "uid", "flts" {"sort"} -> {"list"}
//   installment/submit  "uid", "v" plan -> {"install", "bills"}: the plan is
//                       stored running, with the bills of the periods already
//                       due; a plan must name one of the user's assets.
//   installment/config  "uid", "did", "v" {"incount", "feeincount"} (1 or 0)
//                       -> {"install", "bills": []}
//   installment/prepay  "uid", "v" {"dataid", "time", "money", "fee",
//                       "fromid", optional "bookid", "remark", "images",
//                       "spendCurrency", "transferCurrency"} -> {"install",
//                       "bills"}: ends a running plan (status -1) with a
//                       spending of its unpaid principal on the card and the
//                       repayment from "fromid".
//   installment/delete  "uid", "did"; the plan's bills stay.
// A running plan books each later period's bill at the user's first request
// after the period's day. The bills are the user's bills: the bill sync
// delivers them, and the asset balances move by them.
class InstallmentModule final : public EndpointModule {
public:
    using BookBill = std::function<void(const QString& uid, const nlohmann::ordered_json& bill)>;
    // Periods longer than this are refused.
    static constexpr int kMaxPeriods = 1200;

    InstallmentModule(ServerState& state, BookBill bookBill = {}, std::function<qint64()> clock = {});

    void beforeRequest(const QString& uid) override;

    // The user's plans on the asset, running and ended, as stored.
    static nlohmann::ordered_json plansOfAsset(const ServerState& state, const QString& uid, qint64 assetId);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    qint64 nowSeconds() const;
    // Books the plan's periods that are due by now; gives their bills.
    Json _catchUp(const QString& uid, Json& plan);
    // Stores the bill as the user's and moves the balances by it.
    void _book(const QString& uid, const Json& bill);
    Json _newBill(const QString& uid, const Json& plan, int type, double money, qint64 time);
    ServerReply _submit(const QString& uid, const Json& v);
    ServerReply _prepay(const QString& uid, const Json& v);

    BookBill _bookBill;
    std::function<qint64()> _clock;
};
