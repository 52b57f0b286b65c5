#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QFuture>
#include <functional>
#include <optional>

// Decoding and encoding of images. The plain functions are safe on any
// thread; the *Async forms run them on the one image worker (QtConcurrent);
// awaited (qcoro/qcorofuture.h) they resume on the awaiting (UI) thread.
namespace image_codec {

// Pictures larger than this are never decoded.
inline constexpr qint64 kMaxPixels = 100'000'000;
inline constexpr int kMaxSide = 30'000;
// A picture whose decoder reads it whole (GIF, BMP and WebP here: they
// cannot scale while they read) takes memory for all of its pixels, so it is
// decoded only up to kMaxWholePixels (64 MiB at 4 bytes a pixel), and, when
// it is larger than its target, only with at most kMaxPixelsPerByte pixels
// per byte of its file. No complete GIF reaches that (an LZW code of at
// least a byte and a half stands for at most 4,096 pixels), nor does a
// BMP's run-length data or a photo; a file of a few bytes that claims a
// large picture is refused before a pixel is allocated.
inline constexpr qint64 kMaxWholePixels = 4096LL * 4096;
inline constexpr qint64 kMaxPixelsPerByte = 4096;
// A drawing is not drawn when covering its cell would take a side above
// this (a drawing 1 unit wide and 10,000,000 high, for a 144-pixel cell).
inline constexpr double kMaxSvgSide = 1'000'000'000.0;

struct CompressedImage {
    QByteArray bytes;
    // False when the bytes are the input unchanged (WebP, or data that no
    // decoder here reads).
    bool reencoded = false;
    // Why the data may not go up as a bill image (not one of the picture
    // formats below, or a picture too large to decode); the bytes are then
    // empty.
    std::optional<QString> refused;
};

// Whether the bytes are a WebP image.
bool isWebp(const QByteArray& data);
// The format a bill image is decoded as, told from its first bytes: "jpeg",
// "png", "webp", "gif", "bmp" or "heic"; none for anything else (SVG, TIFF,
// TGA, MNG and the rest are never decoded).
std::optional<QByteArray> billImageFormat(const QByteArray& head);
// Re-encodes the image as JPEG at the quality (0 to 100), turned upright by
// its orientation tag and laid on white where it was transparent. WebP, and
// a picture of the formats above that no decoder here reads, keep their
// bytes unchanged; any other data, and pictures above kMaxPixels or with a
// side above kMaxSide, are refused.
CompressedImage compressToJpeg(const QByteArray& data, int quality);
QFuture<CompressedImage> compressToJpegAsync(QByteArray data, int quality);

// The image, turned upright, scaled to cover `size` and cropped to it (or,
// without `crop`, to fit inside it); a null image when it cannot be read, is
// not of the formats above, or is too large. JPEG and PNG are clipped and
// scaled while they are decoded, so memory follows `size`, not the picture;
// the formats read whole are held to kMaxWholePixels and kMaxPixelsPerByte
// first, and only their middle is scaled to `size`, never the whole picture
// to cover it. An empty size keeps the picture's own size.
QImage decodeFile(const QString& path, const QSize& size, bool crop);
QFuture<QImage> decodeFileAsync(QString path, QSize size, bool crop);

// An SVG drawing rendered to cover `size` and cropped to it, only the part
// that shows being drawn, so memory follows `size` whatever the drawing's
// shape; a null image when it cannot be read or its shape is too far from
// the target's.
QImage renderSvgFile(const QString& path, const QSize& size);

// Runs other picture work on the image worker.
QFuture<void> runOnWorker(std::function<void()> work);

// Waits for the image jobs and ends the image worker's thread (an idle
// worker lingers for 30 s): tests call it before the leak check at exit.
void joinWorkers();

}  // namespace image_codec
