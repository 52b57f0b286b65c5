#include "imageupload/image_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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

QImage scaledImageForCodec(const QImage& image, const QSize& size, bool crop) {
    if (image.isNull() || size.isEmpty()) return image;
    if (!crop) return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage covered = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (covered.width() - size.width()) / 2;
    const int y = (covered.height() - size.height()) / 2;
    return covered.copy(x, y, size.width(), size.height());
}

}  // namespace

namespace image_codec {

bool isWebp(const QByteArray& data) {
    return data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP";
}

CompressedImage compressToJpeg(const QByteArray& data, int quality) {
    if (isWebp(data)) return {data, false};
    QBuffer input;
    input.setData(data);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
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
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Large photos are decoded at a reduced size where the format allows.
    const QSize full = reader.size();
    if (full.isValid() && !size.isEmpty()) {
        const QSize wanted = full.scaled(size, crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        if (wanted.width() < full.width() && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(wanted);
    }
    return scaledImageForCodec(reader.read(), size, crop);
}

QFuture<QImage> decodeFileAsync(QString path, QSize size, bool crop) {
    return QtConcurrent::run(&imageWorkerPool(), [path = std::move(path), size, crop] { return decodeFile(path, size, crop); });
}

}  // namespace image_codec
