#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Sends a cropped avatar picture to the object storage: an upload token for
// avatars ("common/uploadtoken", "dt" 2), then the file under a new key; the
// address of the stored picture on the image host, or none. The cropped file
// is deleted either way.
class AvatarUploader {
public:
    static constexpr int kTokenPurposeAvatar = 2;
    static QCoro::Task<std::optional<QString>> upload(QString croppedFile);
};
