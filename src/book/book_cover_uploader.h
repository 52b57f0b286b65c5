#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

// An own book cover: the cropped picture goes to the object storage (token
// kind 2), its address on the cover host is seeded into the image cache
// with the file's bytes, and the file is deleted.
class BookCoverUploader {
public:
    static constexpr int kTokenPurposeCover = 2;

    struct Result {
        std::optional<QString> address;  // none after a failed upload or cache step
        bool reported = false;           // the failure was already shown (the token refused)
    };
    static QCoro::Task<Result> upload(QString croppedFile);
};
