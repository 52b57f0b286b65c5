#pragma once

#include <QString>
#include <QtGlobal>

#include "database/bill_dao.h"

// The bills that touch one asset (as its own asset, the source or the
// target of a transfer), newest first in the bill lists' order (time, pack
// id, id), without deleted bills: the rows and order of
// BillDao::listByAsset, read the faster way. The one OR over the three
// asset columns is three runs, one per column index, each already in time
// order, which SQLite merges without sorting; a bill that names the asset
// in more than one column is taken from the first run that finds it only.
//
// Bills come with their category, parent category and tags. Failures are
// thrown as DbError.
class AssetBillReader {
public:
    // The bounds as listByAsset takes them: a start below 0 and an end of 0
    // or less are no bound; both seconds are included.
    static BillDao::List list(const QString& userId, qint64 assetId, qint64 endTimeInSec = 0, qint64 startTimeInSec = 0);

    // The statement with its placeholders, for the given bounds.
    static QString sql(bool withStart, bool withEnd);
};
