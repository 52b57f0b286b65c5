// The decode of an image cell's picture (72 logical pixels at a device pixel
// ratio of 2, cropped to fill): time and the memory it needs at its peak,
// for a 12-megapixel photo as JPEG and as PNG, and for long, thin PNGs of a
// few hundred bytes whose covering scale is huge.
//
// The peak is the rise of the process's resident high-water mark over the
// decode (Linux: /proc/self/clear_refs resets the mark, /proc/self/status
// reads it), reported as the counter peak_MiB (the largest of the runs).
// The thin PNG took minutes and gigabytes per run before the decode
// clipped at decode; it is run three times only. GIF is read whole (Qt's
// reader cannot scale), then its middle is scaled to the cell: scaling the
// whole 26881 by 1 GIF of 35 bytes to cover a 72-pixel cell took 0.9 s and
// 547 MiB (2.3 GiB at 150 pixels, -O2). A GIF that claims 4000 by 4000 in
// 35 bytes took 61 MiB when it was read; it is refused unread.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>

#include "imageupload/image_codec.h"
#include "support/thin_pictures.h"
#include "bench_size.h"

namespace {

// The value of one "Vm...:  N kB" line of /proc/self/status, in KiB.
qint64 imageThumbnailBenchStatusKib(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool imageThumbnailBenchResetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A 12-megapixel photo-like picture: gradients, shapes and fine noise, so
// that the encoders have something to do.
QImage imageThumbnailBenchPhoto() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(0x5B, 0x8D, 0xEF));
    sky.setColorAt(1, QColor(0xF2, 0xC1, 0x7A));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 160, 200));
        painter.drawEllipse(QPoint((i * 631) % 4000, (i * 977) % 3000), 120 + i * 3, 90 + i * 2);
    }
    painter.end();
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); y += 3) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 3) {
            seed = seed * 1664525u + 1013904223u;
            const int d = static_cast<int>(seed >> 28) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + d, 255), qBound(0, qGreen(p) + d, 255), qBound(0, qBlue(p) + d, 255));
        }
    }
    return image;
}

struct ImageThumbnailBenchFiles {
    QTemporaryDir dir;
    QString jpeg;
    QString png;
    QString thinPng;
    QString widestPng;
    QString thinGif;
    QString claimingGif;
    ImageThumbnailBenchFiles() {
        const QImage photo = imageThumbnailBenchPhoto();
        jpeg = dir.filePath(QStringLiteral("photo.jpg"));
        png = dir.filePath(QStringLiteral("photo.png"));
        thinPng = dir.filePath(QStringLiteral("thin.png"));
        widestPng = dir.filePath(QStringLiteral("widest.png"));
        thinGif = dir.filePath(QStringLiteral("thin.gif"));
        claimingGif = dir.filePath(QStringLiteral("claiming.gif"));
        writeFile(thinGif, thin_pictures::gif(26881, 1));
        writeFile(claimingGif, thin_pictures::gif(4000, 4000));
        photo.save(jpeg, "jpeg", 90);
        photo.save(png, "png");
        QImage thin(65535, 1, QImage::Format_Mono);
        thin.fill(0);
        thin.save(thinPng, "png");
        QImage widest(30000, 1, QImage::Format_Mono);
        widest.fill(1);
        widest.save(widestPng, "png");
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    }
};

const ImageThumbnailBenchFiles& imageThumbnailBenchFiles() {
    static const ImageThumbnailBenchFiles files;
    return files;
}

// A picture the decode refuses (too large) counts as decoded 0.
void imageThumbnailBenchDecode(benchmark::State& state, const QString& path, bool mayRefuse = false) {
    const QSize cell(144, 144);
    qint64 peakKib = 0;
    bool measured = true;
    for (auto _ : state) {
        // Freed memory goes back to the system first, so that a decode that
        // allocates again shows in the resident size.
        malloc_trim(0);
        const qint64 before = imageThumbnailBenchStatusKib("VmRSS");
        measured = imageThumbnailBenchResetPeak() && measured;
        const QImage picture = image_codec::decodeFile(path, cell, true);
        peakKib = std::max(peakKib, imageThumbnailBenchStatusKib("VmHWM") - before);
        benchmark::DoNotOptimize(picture.width());
        state.counters["decoded"] = picture.isNull() ? 0 : 1;
        if (picture.size() != cell && !(mayRefuse && picture.isNull())) {
            state.SkipWithError("the picture was not decoded at the cell's size");
            break;
        }
    }
    if (measured) state.counters["peak_MiB"] = static_cast<double>(peakKib) / 1024.0;
}

void BM_ThumbnailDecode12MpJpeg(benchmark::State& state) { imageThumbnailBenchDecode(state, imageThumbnailBenchFiles().jpeg); }
BENCHMARK(BM_ThumbnailDecode12MpJpeg)->Unit(benchmark::kMillisecond);

void BM_ThumbnailDecode12MpPng(benchmark::State& state) { imageThumbnailBenchDecode(state, imageThumbnailBenchFiles().png); }
BENCHMARK(BM_ThumbnailDecode12MpPng)->Unit(benchmark::kMillisecond);

// 65535 by 1: above the largest side decoded.
void BM_ThumbnailDecodeThinPng(benchmark::State& state) {
    imageThumbnailBenchDecode(state, imageThumbnailBenchFiles().thinPng, true);
}
BENCHMARK(BM_ThumbnailDecodeThinPng)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));

// 30000 by 1: the widest picture decoded.
void BM_ThumbnailDecodeWidestPng(benchmark::State& state) {
    imageThumbnailBenchDecode(state, imageThumbnailBenchFiles().widestPng);
}
BENCHMARK(BM_ThumbnailDecodeWidestPng)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));

// 26881 by 1 in 35 bytes: read whole, its middle scaled to the cell.
void BM_ThumbnailDecodeThinGif(benchmark::State& state) { imageThumbnailBenchDecode(state, imageThumbnailBenchFiles().thinGif); }
BENCHMARK(BM_ThumbnailDecodeThinGif)->Unit(benchmark::kMillisecond);

// 4000 by 4000 claimed in 35 bytes: refused before a pixel is allocated.
void BM_ThumbnailDecodeClaimingGif(benchmark::State& state) {
    imageThumbnailBenchDecode(state, imageThumbnailBenchFiles().claimingGif, true);
}
BENCHMARK(BM_ThumbnailDecodeClaimingGif)->Unit(benchmark::kMillisecond);

}  // namespace
