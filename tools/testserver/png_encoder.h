#pragma once

#include <QByteArray>

// Encodes a picture of 8-bit RGBA pixels, row after row (width * 4 bytes a
// row), as PNG bytes: the server's pictures are drawn pixel by pixel, without
// a graphics library.
QByteArray encodeRgbaPng(int width, int height, const QByteArray& rgba);
