/*
 * Uploads a file by reading it whole into memory, cutting it into parts and posting them in waves;
 * a wave must end before the next begins, and none begins after a failure. storageRequest builds
 * each request and readStorageReply sorts each answer into accepted, refused by the service or
 * failed otherwise. putFile keeps the first error in part order and the raw reply of the last part
 * it read.
 */
#include "imageupload/object_storage_client.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <nlohmann/json.hpp>
#include <qcoro/qcoronetworkreply.h>
#include <vector>

#include "core/storage_host_config.h"

namespace {

// Limits the time without any bytes moving, not the length of the whole upload.
constexpr int kStorageTimeoutMs = 60000;

ObjectStorageClient::Factory& storageClientFactory() {
    static ObjectStorageClient::Factory factory;
    return factory;
}

QString storageErrorType(int status) {
    switch (status) {
    case 400: return QStringLiteral("badRequest");
    case 401: return QStringLiteral("unauthorized");
    case 403: return QStringLiteral("forbidden");
    case 404: return QStringLiteral("notFound");
    case 413: return QStringLiteral("tooLarge");
    // Whatever has no name of its own, such as 409, or a 2xx answer whose transfer broke off,
    // becomes "response".
    default: return status >= 500 ? QStringLiteral("serverError") : QStringLiteral("response");
    }
}

// What one request gave: nothing set when it was accepted.
void readStorageReply(QNetworkReply& reply, StorageUploadResult& result) {
    result.rawReply = reply.readAll();
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status <= 299 && reply.error() == QNetworkReply::NoError) return;
    // No HTTP status means that the service never answered, so this counts as a network failure
    // and not as a refusal.
    if (status == 0) {
        result.otherError = reply.errorString();
        return;
    }
    // With exceptions off, a body that is not JSON gives a discarded value, which is no object, so
    // the message stays the raw text.
    const auto body = nlohmann::ordered_json::parse(result.rawReply.toStdString(), nullptr, false);
    QString message = QString::fromUtf8(result.rawReply);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        message = QString::fromStdString(body["error"].get<std::string>());
    result.storageError = StorageError{storageErrorType(status), status, message};
}

QNetworkRequest storageRequest(const QString& key, const QString& token, std::optional<std::pair<int, int>> part) {
    QUrl url(StorageHostConfig::uploadUrl());
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery takes its items as already encoded; a '&', '+' or '%'
    // in the key would otherwise change the query.
    query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
    if (part) {
        query.addQueryItem(QStringLiteral("part"), QString::number(part->first));
        query.addQueryItem(QStringLiteral("parts"), QString::number(part->second));
    }
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "UpToken " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    request.setTransferTimeout(kStorageTimeoutMs);
    return request;
}

}  // namespace

std::unique_ptr<ObjectStorageClient> ObjectStorageClient::create() {
    // An empty std::function tests false, which leads to the HTTP client.
    if (storageClientFactory()) return storageClientFactory()();
    return std::make_unique<HttpObjectStorageClient>();
}

void ObjectStorageClient::setFactoryForTests(Factory factory) { storageClientFactory() = std::move(factory); }

HttpObjectStorageClient::HttpObjectStorageClient() : _network(std::make_unique<QNetworkAccessManager>()) {}

HttpObjectStorageClient::~HttpObjectStorageClient() = default;

QCoro::Task<StorageUploadResult> HttpObjectStorageClient::putFile(QString path, QString token,
                                                                  StorageUploadOptions options) {
    StorageUploadResult result;
    const auto status = [&options](const char* name) {
        if (options.onStatus) options.onStatus(QString::fromLatin1(name));
    };
    status("init");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.otherError = QStringLiteral("cannot read the file: ") + file.errorString();
        status("failed");
        co_return result;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const qint64 partSize = qint64(std::max(1, options.partSizeMb)) * 1024 * 1024;
    // Rounds up: 10 MiB in parts of 4 MiB makes 3, the last one of 2 MiB. An empty file still
    // makes one request.
    const int parts = (options.forceSingle || bytes.size() <= partSize) ? 1 : int((bytes.size() + partSize - 1) / partSize);
    // At least 1, so that an empty file does not divide by zero.
    const double total = std::max<double>(1, double(bytes.size()));
    // One counter per part, kept across the waves, so that the ratio covers the whole file while
    // several parts are under way.
    std::vector<qint64> sent(size_t(parts), 0);
    const auto report = [&sent, &options, total] {
        qint64 all = 0;
        for (qint64 s : sent) all += s;
        if (options.onProgress) options.onProgress(std::min(1.0, double(all) / total));
    };

    status("uploading");
    const int wave = std::max(1, options.maxConcurrentParts);
    for (int first = 0; first < parts && !result.storageError && !result.otherError; first += wave) {
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        // Part numbers start at 0. With 7 parts and waves of 5, the first wave sends 0 to 4 and
        // the second 5 and 6.
        for (int index = first; index < std::min(parts, first + wave); ++index) {
            const QByteArray body = parts == 1 ? bytes : bytes.mid(qsizetype(index * partSize), qsizetype(partSize));
            auto request = storageRequest(options.key, token,
                                          parts == 1 ? std::nullopt : std::optional(std::pair(index, parts)));
            replies.emplace_back(_network->post(request, body));
            QObject::connect(replies.back().get(), &QNetworkReply::uploadProgress, replies.back().get(),
                             [&sent, &report, index](qint64 done, qint64 size) {
                                 // Qt reports (0, 0) once a request is over.
                                 if (size <= 0) return;
                                 // Qt's count is the running total for this request, so it
                                 // replaces the old value and is not added to it.
                                 sent[size_t(index)] = done;
                                 report();
                             });
        }
        for (auto& reply : replies) {
            // Parts finish in any order, so a later one may be done before its turn. After a
            // failure the rest of the wave is still awaited, since leaving the loop would destroy
            // replies under way.
            if (!reply->isFinished()) co_await reply.get();
            StorageUploadResult one;
            readStorageReply(*reply, one);
            if (!result.storageError && !result.otherError) {
                result.storageError = one.storageError;
                result.otherError = one.otherError;
            }
            result.rawReply = one.rawReply;
        }
    }
    result.success = !result.storageError && !result.otherError;
    // Makes sure that the last report is exactly 1, also for an empty file, whose upload reports
    // are skipped above.
    if (result.success && options.onProgress) options.onProgress(1.0);
    status(result.success ? "success" : "failed");
    co_return result;
}
