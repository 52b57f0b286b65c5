#include "account/avatar_uploader.h"

#include <QFile>

#include "account/account_manager.h"
#include "account/random_avatar_generator.h"
#include "core/functions/functions.h"
#include "core/network/api/common_api.h"
#include "imageupload/object_storage_client.h"
#include "utils/logger.h"

QCoro::Task<std::optional<QString>> AvatarUploader::upload(QString croppedFile) {
    std::optional<QString> address;
    try {
        const APIResult token = co_await CommonAPI().getUploadToken(accountManager().getLoginUserId(), kTokenPurposeAvatar);
        const QString* text = token.isSuccess() ? token.dataAs<QString>() : nullptr;
        if (text && !text->isEmpty()) {
            StorageUploadOptions options;
            options.key = functions::_generateUploadFileKey();
            logger::logd(QStringLiteral("=========imageKey ") + options.key);
            options.partSizeMb = 4;
            options.maxConcurrentParts = 5;
            options.onProgress = [](double ratio) { logger::logd(QStringLiteral("===========上传进度 %1").arg(ratio)); };
            options.onStatus = [](const QString& status) { logger::logd(QStringLiteral("===========上传状态 ") + status); };
            const QString key = options.key;
            std::unique_ptr<ObjectStorageClient> client = ObjectStorageClient::create();
            const StorageUploadResult result = co_await client->putFile(croppedFile, *text, std::move(options));
            if (result.success) address = RandomAvatarGenerator::assembleUploadUserAvatar(key);
            else
                logger::logd(QStringLiteral("发生错误: ") +
                             (result.storageError ? result.storageError->message : result.otherError.value_or(QString())));
        }
    } catch (const std::exception& error) {
        logger::logd(QStringLiteral("the avatar upload failed: ") + QString::fromUtf8(error.what()));
    }
    QFile::remove(croppedFile);
    co_return address;
}
