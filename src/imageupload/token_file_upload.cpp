/*
 * Gets an upload token and passes it with the file to a storage client, all in one coroutine. The
 * result starts empty and is filled at two points: the flag when no usable token came, the key
 * after a successful put. Exceptions end in the log, so a caller reads a failed upload from the
 * absent key.
 */
#include "imageupload/token_file_upload.h"

#include "core/functions/functions.h"
#include "core/network/api/common_api.h"
#include "imageupload/object_storage_client.h"
#include "utils/logger.h"

QCoro::Task<TokenFileUpload> TokenFileUpload::put(QString file, QString userId, int purpose) {
    TokenFileUpload out;
    try {
        const APIResult token = co_await CommonAPI().getUploadToken(userId, purpose);
        const QString* text = token.isSuccess() ? token.dataAs<QString>() : nullptr;
        // A successful reply without text, or with an empty one, counts as a refusal too.
        if (!text || text->isEmpty()) {
            out.tokenRefused = true;
            co_return out;
        }
        StorageUploadOptions options;
        options.key = functions::_generateUploadFileKey();
        logger::logd(QStringLiteral("=========imageKey ") + options.key);
        options.partSizeMb = 4;
        options.maxConcurrentParts = 5;
        options.onProgress = [](double ratio) { logger::logd(QStringLiteral("===========上传进度 %1").arg(ratio)); };
        options.onStatus = [](const QString& status) { logger::logd(QStringLiteral("===========上传状态 ") + status); };
        // Copied first, because options is moved into putFile and its key must not be read
        // afterwards.
        const QString key = options.key;
        std::unique_ptr<ObjectStorageClient> client = ObjectStorageClient::create();
        const StorageUploadResult result = co_await client->putFile(file, *text, std::move(options));
        if (result.success) out.key = key;
        else
            logger::logd(QStringLiteral("发生错误: ") +
                         (result.storageError ? result.storageError->message : result.otherError.value_or(QString())));
    } catch (const std::exception& error) {
        logger::logd(QStringLiteral("the upload failed: ") + QString::fromUtf8(error.what()));
    }
    co_return out;
}
