#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"
#include "core/network/api_request_helper.h"

// The import module ("import/..."): files of other bookkeeping platforms,
// parsed on the server into packs that are previewed, then kept or
// discarded. Make one per call.
class ImportAPI {
public:
    // The server works on a whole file: these two wait longer.
    static constexpr int kImportTimeOutInSec = 60;
    // The inner code of a file the server could not import; its message
    // goes to the import page.
    static constexpr int kImportFailedCode = 8001;

    // "import/submitfile": bookId -1 when none; "assetid" only above 0. The
    // message of a reply refused with kImportFailedCode goes to onImportFailed
    // instead of a toast. The data is the previewed ImportPack.
    QCoro::Task<APIResult> submit(const QString& userId, qint64 bookId, const QString& fileKey,
                                  const QString& fileName, qint64 platformId, qint64 assetId,
                                  InnerMessageCallback onImportFailed);
    // "import/confirmresult": keeps (1) or discards (0) the pack; the data is
    // an ImportResult.
    QCoro::Task<APIResult> confirmResult(const QString& userId, qint64 packId, bool confirm);
    // "import/packs": the data is a QList<ImportPack>.
    QCoro::Task<APIResult> packs(const QString& userId);
    QCoro::Task<APIResult> deletePack(const QString& userId, qint64 packId);
    // "import/platforms": the data is a QList<ImportPlatform>.
    QCoro::Task<APIResult> platforms(const QString& userId);
};
