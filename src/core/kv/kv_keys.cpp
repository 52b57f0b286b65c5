/*
 * Builds preference keys: book 12 and type 3 give "refresh_cate_12_3".
 */
#include "core/kv/kv_keys.h"

QString KVKeys::getCategoryRefreshTime(qint64 bookId, int type) {
    return QStringLiteral("refresh_cate_%1_%2").arg(bookId).arg(type);
}
