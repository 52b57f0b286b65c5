#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QFuture>

// Decoding and encoding of images. The plain functions are safe on any
// thread; the *Async forms run them on the one image worker (QtConcurrent);
// awaited (qcoro/qcorofuture.h) they resume on the awaiting (UI) thread.
namespace image_codec {

struct CompressedImage {
    QByteArray bytes;
    // False when the bytes are the input unchanged (WebP, or data that no
    // decoder here reads).
    bool reencoded = false;
};

// Whether the bytes are a WebP image.
bool isWebp(const QByteArray& data);
// Re-encodes the image as JPEG at the quality (0 to 100), turned upright by
// its orientation tag and laid on white where it was transparent. WebP and
// data that no decoder reads keep their bytes unchanged.
CompressedImage compressToJpeg(const QByteArray& data, int quality);
QFuture<CompressedImage> compressToJpegAsync(QByteArray data, int quality);

// The image, turned upright, scaled to cover `size` and cropped to it (or,
// without `crop`, to fit inside it); a null image when it cannot be read.
// An empty size keeps the picture's own size.
QImage decodeFile(const QString& path, const QSize& size, bool crop);
QFuture<QImage> decodeFileAsync(QString path, QSize size, bool crop);

}  // namespace image_codec
