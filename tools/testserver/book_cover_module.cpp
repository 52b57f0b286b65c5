#include "book_cover_module.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cmath>

#include "png_encoder.h"

namespace {

struct CoverRgb {
    double r, g, b;
};

struct CoverLook {
    CoverRgb from, to;
};

// The covers' colours, from the top left to the bottom right.
constexpr CoverLook kLooks[] = {
    {{91, 141, 239}, {38, 84, 170}},    // 0: the default cover, the book card's blue
    {{72, 187, 170}, {28, 120, 132}},   // teal
    {{250, 170, 92}, {226, 96, 74}},    // sunset
    {{160, 120, 230}, {86, 70, 170}},   // violet
    {{120, 200, 120}, {44, 138, 92}},   // meadow
    {{244, 128, 160}, {182, 70, 120}},  // rose
    {{96, 110, 130}, {40, 48, 66}},     // slate
    {{250, 206, 96}, {220, 140, 50}},   // amber
    {{110, 190, 240}, {60, 110, 200}},  // sky
};
constexpr CoverLook kUploadLook = {{70, 76, 90}, {30, 34, 44}};

// How much of the pixel at (x, y) a ring of centre (cx, cy), radius and
// width covers, 0..1, smoothed over one pixel.
double ringCover(double x, double y, double cx, double cy, double radius, double width) {
    const double distance = std::abs(std::hypot(x - cx, y - cy) - radius) - width / 2;
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

QByteArray drawCover(const CoverLook& look, int seed) {
    const int w = BookCoverModule::kWidth;
    const int h = BookCoverModule::kHeight;
    // Two large rings, placed by the cover's number.
    const double ax = w * (0.70 + 0.05 * (seed % 3)), ay = h * (0.15 + 0.1 * (seed % 2));
    const double bx = w * (0.15 + 0.04 * (seed % 4)), by = h * 1.05;
    QByteArray rgba;
    rgba.reserve(w * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double t = std::clamp((double(x) / w * 0.6 + double(y) / h * 0.4), 0.0, 1.0);
            CoverRgb c{look.from.r + (look.to.r - look.from.r) * t, look.from.g + (look.to.g - look.from.g) * t,
                       look.from.b + (look.to.b - look.from.b) * t};
            const double light = 0.16 * ringCover(x + 0.5, y + 0.5, ax, ay, h * 0.55, h * 0.22)
                                 + 0.10 * ringCover(x + 0.5, y + 0.5, bx, by, h * 0.45, h * 0.12);
            c = {c.r + (255 - c.r) * light, c.g + (255 - c.g) * light, c.b + (255 - c.b) * light};
            rgba.append(char(std::lround(c.r))).append(char(std::lround(c.g))).append(char(std::lround(c.b)));
            rgba.append(char(255));
        }
    }
    return encodeRgbaPng(w, h, rgba);
}

// The number of a cover path, or none: "bookcover_<N>.png" with an optional
// "!style" behind it, the default cover 0, the upload background -1.
std::optional<int> coverNumber(const QString& path) {
    const QString name = path.section(QLatin1Char('!'), 0, 0);
    if (name == QLatin1String("headerimages2/book_default.jpg")) return 0;
    if (name == QLatin1String("custom_book_cover.jpg")) return -1;
    static const QString prefix = QStringLiteral("bookcover_");
    if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".png"))) return std::nullopt;
    const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - 4);
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || digits != QString::number(n) || n < 1 || n > BookCoverModule::kCount) return std::nullopt;
    return n;
}

}  // namespace

QStringList BookCoverModule::paths() const {
    QStringList paths{QStringLiteral("headerimages2/"), QStringLiteral("custom_book_cover.jpg"),
                      QStringLiteral("custom_book_cover.jpg!headerimages2")};
    for (int n = 1; n <= kCount; ++n) {
        paths << QStringLiteral("bookcover_%1.png").arg(n);
        paths << QStringLiteral("bookcover_%1.png!headimages").arg(n);
    }
    return paths;
}

ServerReply BookCoverModule::handle(const ServerRequest& request) {
    if (request.method != QLatin1String("GET")) return ServerReply::raw(404, QByteArrayLiteral("no such picture"));
    const std::optional<int> n = coverNumber(request.path);
    if (!n) return ServerReply::raw(404, QByteArrayLiteral("no such picture"));
    return ServerReply::raw(200, picture(*n), QByteArrayLiteral("image/png"));
}

QByteArray BookCoverModule::picture(int n) {
    if (n < -1 || n > kCount) return {};
    // Drawn once a run: ten pictures of some 20 KB at most.
    static QMutex lock;
    static QHash<int, QByteArray> drawn;
    QMutexLocker locker(&lock);
    if (const auto it = drawn.constFind(n); it != drawn.constEnd()) return *it;
    const QByteArray png = drawCover(n < 0 ? kUploadLook : kLooks[n], n + 1);
    drawn.insert(n, png);
    return png;
}
