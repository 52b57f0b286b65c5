#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "bean/import_pack.h"

// The import history: the user's packs as the server keeps them, and the
// deletion of a pack with the bills it created.
class ImportListPresenterImpl {
public:
    const QList<ImportPack>& packs() const { return _packs; }

    // "import/packs": true when the list was replaced by the server's.
    QCoro::Task<bool> _onRefresh();
    // "import/deletepack": on success the pack leaves the list, its local
    // bills are deleted and "bill.main_refresh_local" and
    // "asset.refresh_force" are sent. False when the server refused.
    QCoro::Task<bool> _onDelete(ImportPack pack);

    // The pack's third line: its time (local, yyyy-MM-dd HH:mm:ss), two
    // spaces, the count and the catalog's " txns".
    static QString packTimeLine(const ImportPack& pack);

private:
    QList<ImportPack> _packs;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};
