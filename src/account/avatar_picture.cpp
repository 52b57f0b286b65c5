/*
 * Brings a picked picture down to a bounded PNG in a given folder, for a later step to use. The
 * public entry is a coroutine that hands the blocking decode and write to the image worker, and
 * the synchronous variant holds the real work. The size rule is a function of its own, so the
 * decode can be told beforehand whether the picture already fits.
 */
#include "account/avatar_picture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "imageupload/image_codec.h"
#include "utils/logger.h"

// Nothing is scaled when the size is empty or the bound is not positive. 3000x2000 with 720 gives
// 720x480; 5000x2 would give 720x0, so each side is raised to at least 1.
QSize AvatarPicture::scaledSize(const QSize& full, int maxSide) {
    if (full.isEmpty() || maxSide <= 0) return full;
    const QSize bound(maxSide, maxSide);
    if (full.width() <= maxSide && full.height() <= maxSide) return full;
    return full.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

std::optional<QString> AvatarPicture::scaleDownNow(const QString& path, const QString& folder, int maxSide) {
    // The bound is a square, so the picture's orientation does not change
    // whether it fits.
    const QSize full = QImageReader(path).size();
    // A size the reader cannot tell is invalid and never counts as fitting, so the bound is then
    // passed on.
    const bool fits = full.isValid() && scaledSize(full, maxSide) == full;
    const QImage image = image_codec::decodeFile(path, fits ? QSize() : QSize(maxSide, maxSide), false);
    if (image.isNull()) return std::nullopt;
    const QString name = QStringLiteral("avatar_pick_%1_%2.png")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QRandomGenerator::global()->bounded(1000000));
    const QString target = QDir(folder).filePath(name);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !image.save(&file, "PNG")) {
        logger::loge(QStringLiteral("the avatar picture was not written: ") + file.errorString());
        // Closed first, because some platforms refuse to remove an open file; a half-written PNG
        // must not stay.
        file.close();
        QFile::remove(target);
        return std::nullopt;
    }
    return target;
}

QCoro::Task<std::optional<QString>> AvatarPicture::scaleDown(QString path, QString folder, int maxSide) {
    // Shared with the worker, so the slot it writes to stays valid even if this coroutine is
    // destroyed first.
    auto result = std::make_shared<std::optional<QString>>();
    // Awaited as a named future: the compiler's temporaries do not outlive
    // a suspension reliably.
    QFuture<void> working = image_codec::runOnWorker([result, path = std::move(path), folder = std::move(folder), maxSide] {
        *result = scaleDownNow(path, folder, maxSide);
    });
    co_await working;
    const std::optional<QString> written = *result;
    co_return written;
}
