#include "imageupload/image_codec.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "utils/logger.h"

namespace {

// One worker for every image job, so decoding never competes with itself
// for the machine and jobs end in the order they were given.
QThreadPool& imageWorkerPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// The image brought to the target: fitted inside it, or its middle in the
// target's shape scaled to fill it. Never the whole picture scaled to cover
// the target, which for a long, thin picture is enormous (26881 by 1 covers
// a 72-pixel cell only at 1,935,432 by 72): what is scaled is at most the
// image, what comes out the target.
QImage imageCodecFinish(const QImage& image, const QSize& size, bool crop) {
    if (image.isNull() || size.isEmpty() || image.size() == size) return image;
    if (!crop) {
        const QSize fitted = image.size().scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)).boundedTo(size);
        return fitted == image.size() ? image : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QSize region = size.scaled(image.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)).boundedTo(image.size());
    const QImage middle = image.copy(QRect(QPoint((image.width() - region.width()) / 2, (image.height() - region.height()) / 2),
                                           region));
    return middle.size() == size ? middle : middle.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Sets the reader to the one format the data's first bytes name, with no
// guessing from content or name. The reason it may not be decoded, if any.
std::optional<QString> imageCodecSetFormat(QImageReader& reader, QIODevice* device) {
    const std::optional<QByteArray> format = image_codec::billImageFormat(device->peek(32));
    if (!format) return QStringLiteral("not a JPEG, PNG, WebP, GIF, BMP or HEIC picture");
    reader.setDevice(device);
    reader.setFormat(*format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return std::nullopt;
}

// The reason a picture of this (known) size is not decoded, if any.
std::optional<QString> imageCodecCheckSize(const QSize& size) {
    if (size.width() > image_codec::kMaxSide || size.height() > image_codec::kMaxSide ||
        qint64(size.width()) * size.height() > image_codec::kMaxPixels) {
        return QStringLiteral("the picture is too large (%1x%2)").arg(size.width()).arg(size.height());
    }
    return std::nullopt;
}

// The reason a picture that its decoder can only read whole (it cannot scale
// while it reads) is not decoded, if any: such a decode takes memory for
// every pixel, whatever the target. `bytes` is the size of its file.
std::optional<QString> imageCodecCheckWholeDecode(const QSize& full, qint64 bytes, const QSize& target) {
    const qint64 pixels = qint64(full.width()) * full.height();
    if (pixels > image_codec::kMaxWholePixels) {
        return QStringLiteral("the picture is too large to be read whole (%1x%2)").arg(full.width()).arg(full.height());
    }
    // A picture no larger than its target costs no more than the target.
    if (pixels <= qint64(target.width()) * target.height()) return std::nullopt;
    if (pixels > bytes * image_codec::kMaxPixelsPerByte) {
        return QStringLiteral("the picture claims %1x%2 pixels in %3 bytes").arg(full.width()).arg(full.height()).arg(bytes);
    }
    return std::nullopt;
}

// Clips and scales at decode, for a decoder that scales while it reads
// (JPEG, PNG), so that memory follows the target, not the picture. A
// picture larger than the target is scaled while it is read to just cover
// the target, then clipped to it: the scaled picture is at most a side of
// kMaxSide by the target. A picture that must be enlarged is clipped to the
// target's shape first and then scaled, since covering the target whole
// could take a huge picture (a 65535 by 1 PNG covers a 144-pixel cell only
// at 9 million by 144).
void imageCodecPlanDecode(QImageReader& reader, const QSize& full, const QSize& size, bool crop) {
    QSize target = size;
    // Clip and scale apply to the picture as stored, before it is turned.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) target.transpose();
    if (!crop) {
        reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        return;
    }
    const double scale = std::max(double(target.width()) / full.width(), double(target.height()) / full.height());
    if (scale <= 1.0) {
        const QSize covered(std::clamp(int(std::ceil(full.width() * scale - 1e-6)), target.width(), full.width()),
                            std::clamp(int(std::ceil(full.height() * scale - 1e-6)), target.height(), full.height()));
        reader.setScaledSize(covered);
        reader.setScaledClipRect(QRect(QPoint((covered.width() - target.width()) / 2,
                                              (covered.height() - target.height()) / 2),
                                       target));
        return;
    }
    const int w = std::clamp(int(std::lround(target.width() / scale)), 1, full.width());
    const int h = std::clamp(int(std::lround(target.height() / scale)), 1, full.height());
    reader.setClipRect(QRect((full.width() - w) / 2, (full.height() - h) / 2, w, h));
    reader.setScaledSize(target);
}

}  // namespace

namespace image_codec {

bool isWebp(const QByteArray& data) {
    return data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP";
}

std::optional<QByteArray> billImageFormat(const QByteArray& head) {
    if (head.startsWith("\xFF\xD8\xFF")) return QByteArrayLiteral("jpeg");
    if (head.startsWith("\x89PNG\r\n\x1A\n")) return QByteArrayLiteral("png");
    if (isWebp(head)) return QByteArrayLiteral("webp");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return QByteArrayLiteral("gif");
    if (head.startsWith("BM") && head.size() >= 14) return QByteArrayLiteral("bmp");
    if (head.size() >= 12 && head.mid(4, 4) == "ftyp") {
        static const QByteArrayList kHeicBrands = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
        if (kHeicBrands.contains(head.mid(8, 4))) return QByteArrayLiteral("heic");
    }
    return std::nullopt;
}

CompressedImage compressToJpeg(const QByteArray& data, int quality) {
    if (isWebp(data)) return {data, false};
    QBuffer input;
    input.setData(data);
    input.open(QIODevice::ReadOnly);
    QImageReader reader;
    if (std::optional<QString> refused = imageCodecSetFormat(reader, &input)) return {{}, false, refused};
    const QSize size = reader.size();
    // A picture whose size cannot be read is one no decoder here reads.
    if (!size.isValid()) return {data, false};
    if (std::optional<QString> refused = imageCodecCheckSize(size)) return {{}, false, refused};
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return {data, false};
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) return {data, false};
    return {out, true};
}

QFuture<CompressedImage> compressToJpegAsync(QByteArray data, int quality) {
    return QtConcurrent::run(&imageWorkerPool(), [data = std::move(data), quality] { return compressToJpeg(data, quality); });
}

QImage decodeFile(const QString& path, const QSize& size, bool crop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader;
    std::optional<QString> refused = imageCodecSetFormat(reader, &file);
    const QSize full = refused ? QSize() : reader.size();
    if (!refused && !full.isValid()) refused = QStringLiteral("its size cannot be read");
    if (!refused) refused = imageCodecCheckSize(full);
    if (refused) {
        logger::loge(QStringLiteral("The picture %1 is not decoded: %2").arg(path, *refused));
        return {};
    }
    // GIF, BMP and WebP are read whole at their own size (Qt's readers
    // cannot scale while they read); the size and aspect are checked here,
    // before a pixel is allocated, and the picture is brought to the target
    // after.
    const bool scalesAtDecode = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (!scalesAtDecode) {
        if (std::optional<QString> whole = imageCodecCheckWholeDecode(full, file.size(), size)) {
            logger::loge(QStringLiteral("The picture %1 is not decoded: %2").arg(path, *whole));
            return {};
        }
    }
    reader.setAutoTransform(true);
    if (scalesAtDecode && !full.isEmpty() && !size.isEmpty()) imageCodecPlanDecode(reader, full, size, crop);
    // For a decoder that scaled, this only mends one that gave another size.
    return imageCodecFinish(reader.read(), size, crop);
}

QImage renderSvgFile(const QString& path, const QSize& size) {
    if (size.isEmpty()) return {};
    QImageReader reader(path, "svg");
    reader.setAutoDetectImageFormat(false);
    const QSize own = reader.size().isValid() && !reader.size().isEmpty() ? reader.size() : size;
    // The scale that covers the target, in floating point: a drawing of
    // 1 by 2,000,000,000 units covers a cell at a size no int holds.
    const double scale = std::max(double(size.width()) / own.width(), double(size.height()) / own.height());
    const double wide = std::ceil(own.width() * scale - 1e-6);
    const double high = std::ceil(own.height() * scale - 1e-6);
    if (wide > kMaxSvgSide || high > kMaxSvgSide) {
        logger::loge(QStringLiteral("The drawing %1 is not drawn: its shape (%2x%3) is too far from the cell's")
                         .arg(path)
                         .arg(own.width())
                         .arg(own.height()));
        return {};
    }
    const QSize covered{int(wide), int(high)};
    reader.setScaledSize(covered);
    // Only the part that shows is drawn, into an image of the target's size.
    reader.setScaledClipRect(QRect(QPoint((covered.width() - size.width()) / 2, (covered.height() - size.height()) / 2), size));
    const QImage image = reader.read();
    return image.isNull() || image.size() == size ? image : imageCodecFinish(image, size, true);
}

QFuture<void> runOnWorker(std::function<void()> work) { return QtConcurrent::run(&imageWorkerPool(), std::move(work)); }

void joinWorkers() { imageWorkerPool().waitForDone(); }

QFuture<QImage> decodeFileAsync(QString path, QSize size, bool crop) {
    return QtConcurrent::run(&imageWorkerPool(), [path = std::move(path), size, crop] { return decodeFile(path, size, crop); });
}

}  // namespace image_codec
