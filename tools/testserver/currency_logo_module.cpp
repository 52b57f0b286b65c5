/*
 * Draws a currency's logo from its code alone, with no stored pictures. The handler takes the code
 * out of the path, and picture turns it into colours, paints the pixels and encodes them as PNG.
 */
#include "currency_logo_module.h"

#include <QRegularExpression>
#include <cmath>

#include "png_encoder.h"

QStringList CurrencyLogoModule::paths() const { return {QStringLiteral("currencylogo/")}; }

ServerReply CurrencyLogoModule::handle(const ServerRequest& request) {
    // Static, so the pattern is compiled once; the captured group is the code without its folder
    // and extension.
    static const QRegularExpression name(QStringLiteral("^currencylogo/([A-Z]{2,5})\\.png$"));
    const auto match = name.match(request.path);
    if (request.method != QLatin1String("GET") || !match.hasMatch())
        return ServerReply::raw(404, QByteArrayLiteral("no such logo"));
    return ServerReply::raw(200, picture(match.captured(1)), QByteArrayLiteral("image/png"));
}

QByteArray CurrencyLogoModule::picture(const QString& code) {
    // Unsigned arithmetic wraps on overflow, which is harmless here. For "CNY" the hash runs 7,
    // 284, 8882, 275431, so the hue is 31 and the lower colour's hue 181.
    uint hash = 7;
    for (const QChar c : code) hash = hash * 31 + c.unicode();
    const int hue = int(hash % 360);
    const PngRgb upper = pictureHue(hue, 0.6, 0.55);
    const PngRgb lower = pictureHue((hue + 150) % 360, 0.6, 0.45);
    const PngRgb ring = {250, 250, 250};
    // Four bytes a pixel, row by row from the top: 96 * 64 * 4 = 24576 bytes.
    QByteArray raw;
    raw.reserve(kWidth * kHeight * 4);
    const double cx = kWidth / 2.0;
    const double cy = kHeight / 2.0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The diagonal from the lower left to the upper right parts the two colours.
            const bool above = double(x) / kWidth + double(y) / kHeight < 1.0;
            PngRgb colour = above ? upper : lower;
            // Measured from the pixel's centre. The ring's radius is 64 * 0.28 = 17.92, so
            // distances between 15.42 and 20.42 are painted over the ground.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (std::abs(d - kHeight * 0.28) < 2.5) colour = ring;
            raw.append(char(colour.r)).append(char(colour.g)).append(char(colour.b)).append(char(255));
        }
    }
    return encodeRgbaPng(kWidth, kHeight, raw);
}
