#pragma once

#include <QString>

// Preference keys composed from parts.
class KVKeys {
public:
    // "refresh_cate_" + book id + "_" + category type: the expiry record of
    // the category list of one book and type.
    static QString getCategoryRefreshTime(qint64 bookId, int type);
};
