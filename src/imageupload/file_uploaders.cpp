/*
 * Carries one image from its source file to storage and then into the local cache. The preparation
 * writes a compressed copy to a temporary file, the upload sends that file and turns the outcome
 * into log lines and a bool, and the success step hands the same file to the cache. The steps
 * share the item: its key has to be set before the first, and its path has to name the prepared
 * file before the second.
 */
#include "imageupload/file_uploaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "bean/bill.h"
#include "bean/user_log.h"
#include "database/user_log_dao.h"
#include "imageupload/file_upload_log.h"
#include "imageupload/image_codec.h"
#include "imageupload/local_file_cache_manager.h"
#include "imageupload/object_storage_client.h"
#include "imageupload/upload_token_store.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

QHash<QString, std::shared_ptr<ObjectStorageClient>>& storageClientTable() {
    static QHash<QString, std::shared_ptr<ObjectStorageClient>> table;
    return table;
}

void addUploadStep(const FileUploadLogPtr& log, const QString& step) {
    if (log) log->addStep(step);
}

}  // namespace

// --- upload -------------------------------------------------------------------

ObjectStorageClient& QiniuFileUploader::clientFor(const QString& token) {
    // The reference lasts as long as some owner does, and dropClients gives up the table's share.
    // Code that suspends has to hold a shared pointer, as startUpload does.
    auto& table = storageClientTable();
    auto it = table.find(token);
    if (it == table.end()) it = table.insert(token, std::shared_ptr<ObjectStorageClient>(ObjectStorageClient::create()));
    return **it;
}

void QiniuFileUploader::dropClients() { storageClientTable().clear(); }

QCoro::Task<bool> QiniuFileUploader::startUpload(QString token, ProgressListener onProgress) {
    const FileItemPtr file = item();
    const FileUploadLogPtr log = FileUploadLogManager::getLog(file->fileKey);
    StorageUploadOptions options;
    options.key = file->fileKey.value_or(QString());
    options.forceSingle = false;
    options.partSizeMb = 4;
    options.maxConcurrentParts = 5;
    options.onProgress = [onProgress, file](double ratio) {
        if (onProgress) onProgress(file, ratio);
    };
    options.onStatus = [log](const QString& status) { addUploadStep(log, QStringLiteral("上传状态变更：status=") + status); };

    // The client stays in the table while the upload runs.
    clientFor(token);
    // This share keeps the client alive through the upload even if dropClients empties the table
    // meanwhile.
    const std::shared_ptr<ObjectStorageClient> client = storageClientTable().value(token);
    const QString path = file->path.value_or(QString());
    QCoro::Task<StorageUploadResult> sending = client->putFile(path, token, std::move(options));
    const StorageUploadResult result = co_await std::move(sending);

    std::optional<QString> error;
    QByteArray raw = result.rawReply;
    // A storage error takes precedence over any other. Success means that the result carries
    // neither; the raw reply is not consulted.
    if (result.storageError) {
        error = QStringLiteral("上传错误，StorageError:type=") + result.storageError->type + QStringLiteral(";code=") +
                QString::number(result.storageError->code) + QStringLiteral(";message=") + result.storageError->message;
    } else if (result.otherError) {
        error = QStringLiteral("上传错误，other error: ") + *result.otherError;
    }
    if (error) {
        // Scrubbed first, since this text goes on to the upload log, the JSON below and the user
        // log.
        error = UploadTokenStore::scrub(*error, token);
        addUploadStep(log, *error);
        const nlohmann::ordered_json failed = {{"error", error->toStdString()}};
        raw = QByteArray::fromStdString(failed.dump());
    }
    addUploadStep(log, QStringLiteral("文件上传完毕，原始响应数据 ") + UploadTokenStore::scrub(QString::fromUtf8(raw), token));
    if (error) UserLogDao().insertOrReplace(UserLog::newImageUploadError(*error));
    co_return !error;
}

// --- preparation ----------------------------------------------------------------

QString ImageFileProcess::tempFolder() { return AppPaths::cacheSubDir(QStringLiteral("upload_tmp")); }

std::optional<QString> ImageFileProcess::createFile() {
    // The two numbers run together: 1700000000 and 42 give 170000000042_, and QTemporaryFile then
    // replaces the XXXXXX with its unique part.
    const QString name = QStringLiteral("%1%2_XXXXXX_zttmp.jpg")
                             .arg(zelto::clock::nowSeconds())
                             .arg(zelto::random::below(100000));
    QTemporaryFile file(QDir(tempFolder()).filePath(name));
    // Otherwise the file would vanish with the local object on return. Deleting it falls to
    // preProcessFile when writing fails and to runSingleTask after the upload.
    file.setAutoRemove(false);
    if (!file.open()) {
        logger::loge(QStringLiteral("cannot make a temporary image file: ") + file.errorString());
        return std::nullopt;
    }
    return QFileInfo(file.fileName()).absoluteFilePath();
}

QCoro::Task<std::optional<QString>> ImageFileProcess::preProcessFile(FileItemPtr item) {
    const FileUploadLogPtr log = FileUploadLogManager::getLog(item->fileKey);
    const QString source = item->path.value_or(QString());
    QFile input(source);
    addUploadStep(log, QStringLiteral("预处理图片 source-size: ") + QString::number(QFileInfo(source).size()) +
                           QStringLiteral(" ") + source);
    if (source.isEmpty() || !input.open(QIODevice::ReadOnly)) {
        addUploadStep(log, QStringLiteral("预处理图片失败: ") + input.errorString());
        co_return std::nullopt;
    }
    QByteArray bytes = input.readAll();
    input.close();
    QFuture<image_codec::CompressedImage> compressing = image_codec::compressToJpegAsync(std::move(bytes), kJpegQuality);
    const image_codec::CompressedImage compressed = co_await compressing;
    // Just a refusal stops here. A picture the codec passes through, such as a WebP, comes back
    // with its original bytes and is written under the .jpg name all the same.
    if (compressed.refused) {
        addUploadStep(log, QStringLiteral("预处理图片失败: ") + *compressed.refused);
        co_return std::nullopt;
    }

    const std::optional<QString> target = createFile();
    if (!target) co_return std::nullopt;
    QFile output(*target);
    // The count catches a short write, and the flush brings out errors in data still buffered,
    // such as a full disk.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        output.write(compressed.bytes) != compressed.bytes.size() || !output.flush()) {
        addUploadStep(log, QStringLiteral("预处理图片失败: ") + output.errorString());
        output.close();
        // The caller gets no path on failure, so the partial file has to be deleted here.
        QFile::remove(*target);
        co_return std::nullopt;
    }
    output.close();
    addUploadStep(log, QStringLiteral("预处理图片完成 = ") + QString::number(compressed.bytes.size()) + QStringLiteral(" ") +
                           *target);
    co_return target;
}

// --- after success ------------------------------------------------------------

QCoro::Task<> ImageFileSuccessInterceptor::onUploadSuccess(FileItemPtr item) {
    const std::optional<QString> url = Bill::getImageUrls(item->fileKey, false);
    // The file has to exist until caching ends, so runSingleTask awaits this before deleting it.
    // Without an address or a path nothing is cached, and the upload still counts as done.
    if (!url || !item->path) co_return;
    // A picture the cache could not take is downloaded when it is shown.
    QCoro::Task<bool> caching = LocalFileCacheManager::cacheImage(*item->path, *url);
    co_await std::move(caching);
}
