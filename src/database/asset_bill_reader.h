#pragma once

#include <QString>
#include <QtGlobal>

#include "database/bill_dao.h"

// The bills that touch one asset (as its own asset, the source or the
// target of a transfer), newest first in the bill lists' order (time, pack
// id, id), without deleted bills: the bills and order an OR over the three
// asset columns sorted by that order gives, read the faster way (and what
// BillDao::listByAsset reads). The OR becomes three runs, one per column and
// its index, each read in time order without a sort and then merged; a bill
// that names the asset in more than one column comes from the first run
// that finds it only.
//
// Bills come with their category, parent category and tags. Failures are
// thrown as DbError.
class AssetBillReader {
public:
    static constexpr int kRunCount = 3;

    // The bounds as listByAsset takes them: a start below 0 and an end of 0
    // or less are no bound; both seconds are included.
    static BillDao::List list(const QString& userId, qint64 assetId, qint64 endTimeInSec = 0, qint64 startTimeInSec = 0);

    // The statement of one run (0: the asset column, 1: the source, 2: the
    // target) with its placeholders: the asset id once per asset column it
    // names, then the user, the deleted status and the bounds given.
    static QString sql(int run, bool withStart, bool withEnd);
};
