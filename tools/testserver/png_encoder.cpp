/*
 * Writes raw RGBA pixels as a PNG held in memory, and computes colours for pictures. The encoder
 * puts a filter byte before each row, compresses the rows and wraps header, pixels and end mark as
 * chunks, each with its length and checksum. The colour function stands apart from it.
 */
#include "png_encoder.h"

#include <QtEndian>
#include <array>
#include <cmath>

namespace {

quint32 pngCrc32(const QByteArray& bytes) {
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

void pngAppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(length, 4);
    // The checksum covers the type and the data, so they are joined first; the length counts the
    // data alone, which makes it 0 for IEND.
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    char crc[4];
    qToBigEndian(pngCrc32(body), crc);
    png.append(crc, 4);
}

}  // namespace

// `rgba` must hold width * height * 4 bytes, row by row. For 2 by 3 pixels the stride is 8 and
// `raw` takes 27 bytes.
QByteArray encodeRgbaPng(int width, int height, const QByteArray& rgba) {
    const qsizetype stride = qsizetype(width) * 4;
    QByteArray raw;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.append('\0');  // no filter
        raw.append(rgba.constData() + y * stride, stride);
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The last three bytes stay zero: the standard compression and filtering, and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    pngAppendChunk(png, "IHDR", header);
    // qCompress gives a zlib stream behind a four-byte length.
    pngAppendChunk(png, "IDAT", qCompress(raw, 9).mid(4));
    pngAppendChunk(png, "IEND", QByteArray());
    return png;
}

PngRgb pictureHue(int hue, double saturation, double lightness) {
    const double c = (1 - std::abs(2 * lightness - 1)) * saturation;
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
