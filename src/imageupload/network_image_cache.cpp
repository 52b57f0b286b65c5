/*
 * Maps each address to one file on disk and keeps decoded pictures in a size-limited memory cache.
 * getSingleFile answers from disk when the file exists, without asking the server again; otherwise
 * it downloads and stores through putFile, which also drops the pictures decoded from the earlier
 * file. The two levels are tied only by the form of the memory keys, which evict matches against
 * the address.
 */
#include "imageupload/network_image_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

#include "utils/app_paths.h"
#include "utils/logger.h"

namespace {

// An image above this size is not taken into the cache.
constexpr qint64 kMaxImageDownloadBytes = 64LL * 1024 * 1024;
// Counts time without any bytes moving, not the whole download, so a slow but steady transfer goes
// on.
constexpr int kImageDownloadTimeoutMs = 30000;

std::unique_ptr<NetworkImageCache>& networkImageCacheSlot() {
    static std::unique_ptr<NetworkImageCache> slot;
    return slot;
}

}  // namespace

NetworkImageCache::NetworkImageCache() : _network(new QNetworkAccessManager(this)) {
    // Costs are counted in KiB, here 65,536, which keeps them well within int; putMemoryImage must
    // use the same unit.
    _memory.setMaxCost(int(kMemoryLimitBytes / 1024));
    _network->setTransferTimeout(kImageDownloadTimeoutMs);
}

NetworkImageCache::~NetworkImageCache() {
    // Downloads under way end as cancelled, so whoever waits for one is told
    // instead of staying suspended for good when the replies go with us.
    const QList<QNetworkReply*> running = _network->findChildren<QNetworkReply*>();
    // Aborting one reply can resume its waiter, which deletes the reply it owns; the guarded
    // pointers turn null then instead of dangling.
    QList<QPointer<QNetworkReply>> replies(running.begin(), running.end());
    for (const QPointer<QNetworkReply>& reply : replies)
        if (reply && reply->isRunning()) reply->abort();
}

NetworkImageCache& NetworkImageCache::instance() {
    auto& slot = networkImageCacheSlot();
    if (!slot) slot.reset(new NetworkImageCache);
    return *slot;
}

void NetworkImageCache::resetForTests() { networkImageCacheSlot().reset(); }

bool NetworkImageCache::isLoadable(const QString& url) {
    // Strict parsing refuses a malformed address instead of repairing it.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

QString NetworkImageCache::folder() const {
    if (_folder.isEmpty()) _folder = AppPaths::cacheSubDir(QStringLiteral("images"));
    return _folder;
}

QString NetworkImageCache::cacheFilePath(const QString& url) const {
    // The name is 64 hex digits whatever the address holds, so its length and characters always
    // suit a file name.
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folder()).filePath(QString::fromLatin1(hash));
}

std::optional<QString> NetworkImageCache::putFile(const QString& url, const QByteArray& bytes) {
    if (!isLoadable(url)) return std::nullopt;
    const QString path = cacheFilePath(url);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place only on commit. getSingleFile
    // takes any existing file as complete, so a half-written one must never appear under this
    // name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        logger::loge(QStringLiteral("image cache: cannot write ") + path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    evict(url);
    return path;
}

QCoro::Task<ImageFetchResult> NetworkImageCache::getSingleFile(QString url, Progress progress) {
    if (!isLoadable(url)) co_return ImageFetchResult{std::nullopt, QString()};
    const QString path = cacheFilePath(url);
    if (QFile::exists(path)) co_return ImageFetchResult{path, QString()};

    QPointer<NetworkImageCache> self(this);
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(_network->get(request));
    if (progress) {
        // Qt reports a total of -1 when the size is unknown, which is passed on as none.
        connect(reply.get(), &QNetworkReply::downloadProgress, this, [progress](qint64 received, qint64 total) {
            progress(received, total > 0 ? std::optional<qint64>(total) : std::nullopt);
        });
    }
    // Exactly 64 MiB still passes. The abort ends the reply with an error, so the check after the
    // wait discards what was received.
    connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [r = reply.get()](qint64 received, qint64) {
        if (received > kMaxImageDownloadBytes) r->abort();
    });
    co_await reply.get();
    // The cache may be gone after the wait, and putFile below uses its members.
    if (!self) co_return ImageFetchResult{};
    // Without an HTTP answer the attribute is missing and the status reads 0, which gives an empty
    // error text.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        // Only an HTTP answer has a message worth showing.
        const QString error = status >= 300 ? QStringLiteral("HTTP %1").arg(status) : QString();
        logger::logd(QStringLiteral("image download failed: ") + reply->errorString());
        co_return ImageFetchResult{std::nullopt, error};
    }
    const std::optional<QString> stored = putFile(url, reply->readAll());
    co_return ImageFetchResult{stored, QString()};
}

bool NetworkImageCache::removeFile(const QString& url) {
    const QString path = cacheFilePath(url);
    evict(url);
    return !QFile::exists(path) || QFile::remove(path);
}

std::optional<QImage> NetworkImageCache::memoryImage(const QString& key) const {
    const QImage* image = _memory.object(key);
    if (!image) return std::nullopt;
    return *image;
}

void NetworkImageCache::putMemoryImage(const QString& key, const QImage& image) {
    if (image.isNull()) return;
    // The cache owns the new copy and may delete older entries to make room. A 144x144 picture at
    // 4 bytes a pixel costs 81; one under 1 KiB still costs 1.
    _memory.insert(key, new QImage(image), int(std::max<qint64>(1, image.sizeInBytes() / 1024)));
}

void NetworkImageCache::evict(const QString& url) {
    const QList<QString> keys = _memory.keys();
    // The '#' keeps an address that merely begins with this one: evicting one that ends in "a1"
    // leaves "a10#72x72c" alone.
    for (const QString& key : keys)
        if (key == url || key.startsWith(url + QLatin1Char('#'))) _memory.remove(key);
}
