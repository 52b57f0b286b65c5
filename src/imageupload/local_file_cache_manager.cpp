/*
 * Copies a local file's bytes into the image cache under an address. Nothing is awaited, so
 * reading and writing both block the calling thread, and the cache requires that to be the UI
 * thread.
 */
#include "imageupload/local_file_cache_manager.h"

#include <QFile>

#include "imageupload/network_image_cache.h"
#include "utils/logger.h"

QCoro::Task<bool> LocalFileCacheManager::cacheImage(QString file, QString url) {
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        logger::loge(QStringLiteral("image cache: cannot read ") + file);
        co_return false;
    }
    const std::optional<QString> cached = NetworkImageCache::instance().putFile(url, source.readAll());
    logger::logd(QStringLiteral("=========将本地文件放入图片缓存 原文件路径 ") + file + QStringLiteral("  ") + url +
                 QStringLiteral(" 缓存文件 ") + cached.value_or(QString()));
    co_return cached.has_value();
}
