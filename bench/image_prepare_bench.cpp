// What a person waits for between choosing a photo and its upload starting:
// the re-encoding as JPEG at quality 80, and the decoding of a cell's
// 72-pixel picture. Beside each, Qt's own plain decode and encode of the
// same bytes, so the ratio shows what the extra steps cost.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "imageupload/image_codec.h"

namespace {

// A 12-megapixel photo-like picture (gradients and shapes), as PNG bytes.
const QByteArray& photoPng() {
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 3000);
        sky.setColorAt(0, QColor(0x5B, 0x8D, 0xEF));
        sky.setColorAt(1, QColor(0xF2, 0xC1, 0x7A));
        painter.fillRect(image.rect(), sky);
        for (int i = 0; i < 60; ++i) {
            painter.setBrush(QColor::fromHsv((i * 37) % 360, 160, 200));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint((i * 631) % 4000, (i * 977) % 3000), 120 + i * 3, 90 + i * 2);
        }
        painter.end();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        return out;
    }();
    return bytes;
}

void BM_PrepareImageAsJpeg(benchmark::State& state) {
    const QByteArray& png = photoPng();
    for (auto _ : state) benchmark::DoNotOptimize(image_codec::compressToJpeg(png, 80).bytes.size());
}
BENCHMARK(BM_PrepareImageAsJpeg)->Unit(benchmark::kMillisecond);

void BM_PlainQtDecodeAndEncodeJpeg(benchmark::State& state) {
    const QByteArray& png = photoPng();
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImage::fromData(png).save(&buffer, "jpeg", 80);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_PlainQtDecodeAndEncodeJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodeCellPicture(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QImage::fromData(photoPng()).save(path, "jpeg", 80);
    for (auto _ : state) benchmark::DoNotOptimize(image_codec::decodeFile(path, QSize(144, 144), true).width());
}
BENCHMARK(BM_DecodeCellPicture)->Unit(benchmark::kMillisecond);

void BM_PlainQtDecodeThenScale(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QImage::fromData(photoPng()).save(path, "jpeg", 80);
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage(path).scaled(144, 144, Qt::KeepAspectRatioByExpanding).width());
}
BENCHMARK(BM_PlainQtDecodeThenScale)->Unit(benchmark::kMillisecond);

}  // namespace
