#include "avatar_module.h"

#include <QRegularExpression>
#include <QtEndian>
#include <array>
#include <cmath>

namespace {

quint32 avatarCrc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void avatarAppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(length, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    char crc[4];
    qToBigEndian(avatarCrc32(body), crc);
    png.append(crc, 4);
}

struct AvatarRgb {
    quint8 r, g, b;
};

// A colour of the hue (0..359) at fixed saturation and lightness.
AvatarRgb avatarHue(int hue, double lightness) {
    const double s = 0.55;
    const double c = (1 - std::abs(2 * lightness - 1)) * s;
    const double h = hue / 60.0;
    const double x = c * (1 - std::abs(std::fmod(h, 2) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1) r = c, g = x;
    else if (h < 2) r = x, g = c;
    else if (h < 3) g = c, b = x;
    else if (h < 4) g = x, b = c;
    else if (h < 5) r = x, b = c;
    else r = c, b = x;
    const double m = lightness - c / 2;
    return {quint8((r + m) * 255), quint8((g + m) * 255), quint8((b + m) * 255)};
}

}  // namespace

QStringList AvatarModule::paths() const { return {QStringLiteral("avatar/")}; }

ServerReply AvatarModule::handle(const ServerRequest& request) {
    static const QRegularExpression name(QStringLiteral("^avatar/randv1_([1-9][0-9]{0,2})\\.png$"));
    const auto match = name.match(request.path);
    const int n = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (request.method != QLatin1String("GET") || n < 1 || n > kCount)
        return ServerReply::raw(404, QByteArrayLiteral("no such avatar"));
    return ServerReply::raw(200, picture(n), QByteArrayLiteral("image/png"));
}

QByteArray AvatarModule::picture(int n) {
    // Hues and features spread over the numbers: neighbours differ.
    const int hue = (n * 137) % 360;
    const AvatarRgb background = avatarHue(hue, 0.78);
    const AvatarRgb face = avatarHue((hue + 40) % 360, 0.62);
    const AvatarRgb ink = avatarHue((hue + 200) % 360, 0.25);
    const double eyeGap = 0.16 + 0.02 * (n % 4);
    const double smile = 0.10 + 0.03 * ((n / 4) % 3);

    QByteArray raw;
    raw.reserve((kSize * 4 + 1) * kSize);
    const double half = kSize / 2.0;
    for (int y = 0; y < kSize; ++y) {
        raw.append('\0');  // no filter
        for (int x = 0; x < kSize; ++x) {
            const double dx = (x + 0.5 - half) / half;
            const double dy = (y + 0.5 - half) / half;
            const double r = std::hypot(dx, dy);
            AvatarRgb colour = background;
            quint8 alpha = r <= 1.0 ? 255 : 0;
            if (r < 0.62) colour = face;
            const bool eye = std::hypot(std::abs(dx) - eyeGap, dy + 0.12) < 0.07;
            const double mouth = std::hypot(dx, dy - 0.02);
            const bool smiling = dy > 0.08 && std::abs(mouth - (0.28 + smile)) < 0.035 && std::abs(dx) < 0.26;
            if (eye || smiling) colour = ink;
            raw.append(char(colour.r)).append(char(colour.g)).append(char(colour.b)).append(char(alpha));
        }
    }

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(kSize), header.data());
    qToBigEndian(quint32(kSize), header.data() + 4);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    avatarAppendChunk(png, "IHDR", header);
    // qCompress gives a zlib stream behind a four-byte length.
    avatarAppendChunk(png, "IDAT", qCompress(raw, 9).mid(4));
    avatarAppendChunk(png, "IEND", QByteArray());
    return png;
}
