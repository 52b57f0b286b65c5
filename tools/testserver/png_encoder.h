#pragma once

#include <QByteArray>

// Encodes a picture of 8-bit RGBA pixels, row after row (width * 4 bytes a
// row), as PNG bytes: the server's pictures are drawn pixel by pixel, without
// a graphics library.
QByteArray encodeRgbaPng(int width, int height, const QByteArray& rgba);

// One 8-bit colour of the drawn pictures.
struct PngRgb {
    quint8 r, g, b;
};

// The colour of a hue (0..359) at the saturation and lightness (0..1).
PngRgb pictureHue(int hue, double saturation, double lightness);
