#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <vector>

#include "endpoint_module.h"
#include "import_limits.h"
#include "import_sheet_parser.h"

class ImportReader;
struct ImportReading;
struct ImportPlatformDef;
class SyncModule;

// The import module: files of other bookkeeping programs and payment
// statements, uploaded to the storage under "importfile/", read into
// packs that the user previews, then keeps or discards.
//   import/platforms      "uid" -> {"list": [{"id", "name", "icon"}]}
//   import/submitfile     "uid", "bookid", "v" the uploaded file's key, "pt"
//                         platform, "filename", optional "assetid" ->
//                         {"pack"}: the counts, the accounts and categories
//                         the import would create, the first 100 bills. A
//                         file of the user's kept packs (same content) is
//                         refused with ec 8888 and {"code": 8001, "msg"}; a
//                         file that cannot be read with ec 400 and a
//                         message naming the row and column.
//   import/confirmresult  "uid", "v" 1 or "true" to keep, 0 or "false" to
//                         discard, "did" pack -> {"cates": the categories it
//                         made}. Keeping creates the categories, accounts,
//                         tags (by name, new ones ungrouped) and every bill
//                         (its "packid" the pack), all or nothing, in steps
//                         of a few milliseconds after the request, so that
//                         other requests are answered meanwhile; the answer
//                         comes once every bill is stored. The bills reach
//                         the client by the sync pull, the balances stay as
//                         they are.
//   import/packs          "uid" -> {"list": the kept packs, newest first}
//   import/deletepack     "uid", "did": the pack and its bills go, and the
//                         categories, accounts and tags it made that no
//                         bill uses any longer.
// The file is read by a child process (ImportReader), one file of a user
// at a time and a few in all, and its pack is made off the event loop; the
// submission is answered when both are done, while the server answers
// other requests. Only the storage's copy of the file is read, never a
// path of the client's; the copy goes when its submission is refused (a
// file too large, damaged, unreadable, or imported before) or its pack is
// answered or replaced. A waiting pack's records are a stored file of
// their own (StorageModule::keep), which goes with the pack.
class ImportModule final : public EndpointModule {
public:
    struct ConfirmReading;
    static constexpr int kPreviewBills = 100;
    // Previews waiting for an answer, per user; an older one goes first.
    // What they take is bounded as well (ImportLimits): one pack, the packs
    // of a user and the packs of all users, the oldest going first.
    static constexpr int kMaxPendingPacks = 8;
    static constexpr int kDuplicateCode = 8001;

    // Files read at once, in all users.
    static constexpr int kMaxReading = 4;

    ImportModule(ServerState& state, SyncModule* bills, const ImportLimits& limits = ImportLimits());
    ~ImportModule() override;
    void reset() override;

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    // Where a submission goes, checked against the state as it is now.
    struct SubmitTarget {
        const ImportPlatformDef* platform = nullptr;
        qint64 book = -1;
        qint64 assetId = -1;
        Json linked;
    };
    std::optional<ServerReply> _checkTarget(const QString& uid, const ServerRequest& request, SubmitTarget& target);
    ServerReply _submit(const QString& uid, const ServerRequest& request);
    // Reads the held file (ImportReader::holdFile) for the submission.
    void _startReading(const QString& uid, const ServerRequest& request, const QString& key, const QString& hash,
                       ImportReader* reader, const std::shared_ptr<LaterReply>& later, int file, int platform);
    // The pack of a file its reader has read is made in three steps: what
    // it is made against is taken from the state (on the loop), the pack
    // is made of it and its records written to a file (off the loop), and
    // the waiting pack is stored (in a request's transaction).
    struct PackInputs;
    struct PackMade;
    std::optional<ServerReply> _packInputs(const QString& uid, const ServerRequest& request, const QString& hash,
                                           const ImportReading& reading, PackInputs& inputs);
    static PackMade _makePack(const PackInputs& inputs, const ImportReading& reading);
    ServerReply _storePack(const QString& uid, const ServerRequest& request, const PackInputs& inputs, const PackMade& made);
    // Ends the use of the file that keeps a waiting pack's records.
    void _releaseRecords(const Json& pending);
    ServerReply _confirm(const QString& uid, const ServerRequest& request);
    // A kept pack's work, a step at a time (see ConfirmJob).
    struct ConfirmJob;
    // The records read, off the loop.
    void _confirmRead(const QString& uid, qint64 packId, qint64 serial, ConfirmReading reading);
    void _scheduleConfirm(const QString& uid, qint64 packId);
    void _confirmStep(const QString& uid, qint64 packId);
    // The step's work; the answer once the work has ended.
    std::optional<ServerReply> _confirmWork(ConfirmJob& job);
    ServerReply _deletePack(const QString& uid, qint64 packId);
    // The book's categories, the default tree when it has none yet.
    Json _bookCategories(const QString& uid, qint64 book, bool chinese, bool save);
    void _saveCategories(const QString& uid, qint64 book, const Json& list);
    bool _mayUseBook(const QString& uid, qint64 book) const;
    // The rows of the user's kept packs by their keys, with the pack of each.
    std::map<std::string, qint64> _keptRows(const QString& uid) const;
    QString _packName(const QString& uid, qint64 packId) const;

    SyncModule* _bills;
    ImportLimits _limits;
    // The readers at work, by user, with the answers they owe.
    std::map<QString, std::pair<ImportReader*, std::shared_ptr<LaterReply>>> _reading;
    // The kept packs at work, by user and pack.
    std::map<std::pair<QString, qint64>, std::unique_ptr<ConfirmJob>> _confirming;
    // Owns the readers, so that they end with the module.
    QObject _readers;
};
