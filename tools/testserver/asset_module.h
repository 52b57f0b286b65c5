#pragma once

#include <functional>

#include "endpoint_module.h"

class SyncModule;

// The asset module: the user's assets (shown 0, finished 1, hidden 2), the
// bank list and the asset types.
//   asset/submit       "uid", "v" asset, optional "extra", "diffparams" ->
//                      {"asset": the stored asset, "bill": the bill booked
//                      for it or null}. "diffparams" ({"cateid",
//                      "billflag", "remark"}) on a changed balance books the
//                      difference (income 1 when it went up, else spending
//                      0); a new debt (51) or loan (52) books its opening
//                      bill (6 borrowing, 7 lending) with "extra"'s
//                      "bookid", "remark", "accountId" and "images".
//   asset/list         "uid", "status" -> {"list"}
//   asset/listloan     "uid", "t" type or sub-type, "status" -> {"list"}
//   asset/delete       "uid", "did": the asset goes, and with it, in the
//                      bill sync, its transfers and card repayments and the
//                      debt bills of a debt or loan; every other bill keeps
//                      its place without the asset (its ids become -1)
//   asset/deletecheck  "uid", "did" -> {"installcount", "repeatcount"}: the
//                      installments and repeat tasks that use it
//   asset/visible      "uid", "did", "status" the wanted state (0 or 2;
//                      without it shown <-> hidden)
//   asset/reorder      "uid", "v" ids
//   asset/banklist, asset/typelist -> {"list"}
//   asset/finish       "uid", "did", optional "v" date: finished on the date,
//                      or open again without one
class AssetModule final : public EndpointModule {
public:
    // Stores a booked bill in the bill sync.
    using BookBill = std::function<void(const QString& uid, const nlohmann::ordered_json& bill)>;
    // `bills`, when given, is the bill sync that a deletion cascades into.
    explicit AssetModule(ServerState& state, BookBill bookBill = {}, SyncModule* bills = nullptr);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    // Deletes or detaches the user's bills of the asset, as the program
    // does with its local copy.
    void cascadeDelete(const QString& uid, qint64 assetId);

    BookBill _bookBill;
    SyncModule* _bills = nullptr;
};
