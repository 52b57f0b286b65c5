/*
 * Draws numbered face avatars as PNG pictures and serves them over GET. handle() takes the number
 * from the path and answers 404 to what it does not accept; picture() then computes each pixel
 * from that number alone. Nothing is kept between requests, so a picture is drawn anew each time.
 */
#include "avatar_module.h"

#include <QRegularExpression>
#include <cmath>

#include "png_encoder.h"

namespace {

// A colour of the hue (0..359) at the avatars' saturation.
PngRgb avatarHue(int hue, double lightness) { return pictureHue(hue, 0.55, lightness); }

}  // namespace

QStringList AvatarModule::paths() const { return {QStringLiteral("avatar/")}; }

ServerReply AvatarModule::handle(const ServerRequest& request) {
    // At most three digits and no leading zero match, so toInt() cannot overflow and each picture
    // has one name. Without a match n stays 0 and fails the range check below.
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
    // The hue for n = 3 is 411 % 360 = 51, so the face gets 91 and the ink 251.
    const PngRgb background = avatarHue(hue, 0.78);
    const PngRgb face = avatarHue((hue + 40) % 360, 0.62);
    const PngRgb ink = avatarHue((hue + 200) % 360, 0.25);
    const double eyeGap = 0.16 + 0.02 * (n % 4);
    const double smile = 0.10 + 0.03 * ((n / 4) % 3);

    QByteArray raw;
    raw.reserve(kSize * 4 * kSize);
    const double half = kSize / 2.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres are scaled to -1..1 with y pointing down, so positive dy is the lower
            // half, where the mouth goes.
            const double dx = (x + 0.5 - half) / half;
            const double dy = (y + 0.5 - half) / half;
            const double r = std::hypot(dx, dy);
            PngRgb colour = background;
            quint8 alpha = r <= 1.0 ? 255 : 0;
            if (r < 0.62) colour = face;
            const bool eye = std::hypot(std::abs(dx) - eyeGap, dy + 0.12) < 0.07;
            const double mouth = std::hypot(dx, dy - 0.02);
            // The mouth is a piece of a ring: the dy and dx limits cut away all but its lower
            // middle.
            const bool smiling = dy > 0.08 && std::abs(mouth - (0.28 + smile)) < 0.035 && std::abs(dx) < 0.26;
            if (eye || smiling) colour = ink;
            raw.append(char(colour.r)).append(char(colour.g)).append(char(colour.b)).append(char(alpha));
        }
    }

    return encodeRgbaPng(kSize, kSize, raw);
}
