/*
 * Uploads the cropped file with an avatar token and turns the returned key into an address; the
 * local file goes once the upload has ended, before its outcome is looked at.
 */
#include "account/avatar_uploader.h"

#include <QFile>

#include "account/random_avatar_generator.h"
#include "account/account_manager.h"
#include "imageupload/token_file_upload.h"

QCoro::Task<std::optional<QString>> AvatarUploader::upload(QString croppedFile) {
    const TokenFileUpload put = co_await TokenFileUpload::put(croppedFile, accountManager().getLoginUserId(), kTokenPurposeAvatar);
    QFile::remove(croppedFile);
    if (!put.key) co_return std::nullopt;
    co_return RandomAvatarGenerator::assembleUploadUserAvatar(*put.key);
}
