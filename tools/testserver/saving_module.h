#pragma once

#include <functional>

#include "endpoint_module.h"

// The saving-plan module: plans with their deposits.
//   saving/submit         "uid", "mode", "name", "rule", optional "did",
//                         "currency", "remark", "icon", "color" -> the plan
//   saving/list           "uid" -> {"list": plans with their "transactions"}
//   saving/reorder        "uid", "v" plan ids
//   saving/deposit        "uid", "did" plan, "amount", "time", optional
//                         "remark", "billInfo" -> {"transaction", "bill"}
//   saving/canceldeposit  "uid", "did" deposit
//   saving/delete         "uid", "did", "deleteBills" (1 or 0) -> {"v": 1}
// A deposit whose "billInfo" names an account ("outAssetId" or "inAssetId")
// makes a transfer bill of the amount into its "bookId", which the bill sync
// then delivers; cancelling the deposit, or deleting its plan with
// deleteBills 1, removes that bill again.
class SavingModule final : public EndpointModule {
public:
    using BookBill = std::function<void(const QString& uid, const nlohmann::ordered_json& bill)>;
    using DropBill = std::function<void(const QString& uid, qint64 id)>;
    explicit SavingModule(ServerState& state, BookBill bookBill = {}, DropBill dropBill = {});

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    // The transfer bill of a deposit; null when the bill info names no account.
    Json _transferBill(const QString& uid, const Json& billInfo, double amount, qint64 time, const Json& remark);
    void _dropBillOf(const QString& uid, const Json& deposit);

    BookBill _bookBill;
    DropBill _dropBill;
};
