#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// What a look-up of a network image gave.
struct ImageFetchResult {
    // The cached file, none when there is none.
    std::optional<QString> file;
    // Why there is none: the HTTP error's text, empty for other failures.
    QString error;
};

// The default network-image cache: one file per address in the "images"
// folder of the cache location, named by the SHA-256 of the address (never
// by anything taken from the address itself), and decoded pictures in
// memory up to a fixed size. Only http and https addresses are loaded.
// UI thread only.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    // Bytes and total size (none when the server did not say) so far.
    using Progress = std::function<void(qint64 received, std::optional<qint64> total)>;

    static constexpr qint64 kMemoryLimitBytes = 64LL * 1024 * 1024;

    static NetworkImageCache& instance();
    ~NetworkImageCache() override;
    // Drops the instance: memory, downloads under way and the folder's
    // location (the next use reads it again).
    static void resetForTests();

    // Whether the address is one this cache loads (http or https with a host).
    static bool isLoadable(const QString& url);
    // The file the address is cached in (whether or not it exists).
    QString cacheFilePath(const QString& url) const;
    // Stores the bytes as the address's file. The file's path, or none when
    // the address is not loadable or the file could not be written.
    std::optional<QString> putFile(const QString& url, const QByteArray& bytes);
    // The cached file of the address, downloaded first when it is missing.
    QCoro::Task<ImageFetchResult> getSingleFile(QString url, Progress progress = {});
    // Removes the address's file; true when there is none afterwards.
    bool removeFile(const QString& url);

    // Decoded pictures by a key the caller makes from the address and size.
    std::optional<QImage> memoryImage(const QString& key) const;
    void putMemoryImage(const QString& key, const QImage& image);
    // Drops every decoded picture of the address.
    void evict(const QString& url);

private:
    NetworkImageCache();
    QString folder() const;

    QNetworkAccessManager* _network;
    QCache<QString, QImage> _memory;
    mutable QString _folder;
};
