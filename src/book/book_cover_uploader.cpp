#include "book/book_cover_uploader.h"

#include <QFile>

#include "bean/book.h"
#include "imageupload/local_file_cache_manager.h"
#include "account/account_manager.h"
#include "imageupload/token_file_upload.h"

QCoro::Task<BookCoverUploader::Result> BookCoverUploader::upload(QString croppedFile) {
    Result out;
    const TokenFileUpload put = co_await TokenFileUpload::put(croppedFile, accountManager().getLoginUserId(), kTokenPurposeCover);
    if (put.key) {
        const QString address = Book::buildCoverImageUrl(*put.key);
        // A cover the cache did not take fails as a failed upload does: the
        // person is told and may pick it again.
        QCoro::Task<bool> caching = LocalFileCacheManager::cacheImage(croppedFile, address);
        const bool cached = co_await std::move(caching);
        if (cached) out.address = address;
    }
    out.reported = put.tokenRefused;
    QFile::remove(croppedFile);
    co_return out;
}
