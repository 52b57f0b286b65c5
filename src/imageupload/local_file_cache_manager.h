#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Puts local image files into the default network-image cache, so that an
// image just uploaded shows at its address without a download.
class LocalFileCacheManager {
public:
    // Completes when the bytes of the file are stored under the address:
    // true then, false when the file could not be read or the cache not
    // written (both logged).
    static QCoro::Task<bool> cacheImage(QString file, QString url);
};
