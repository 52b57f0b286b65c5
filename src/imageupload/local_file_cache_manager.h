#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Puts local image files into the default network-image cache, so that an
// image just uploaded shows at its address without a download.
class LocalFileCacheManager {
public:
    // Completes when the bytes of the file are stored under the address.
    static QCoro::Task<> cacheImage(QString file, QString url);
};
