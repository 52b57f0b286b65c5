#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace thin_pictures {

// A GIF of any size in 35 bytes: a two-colour table (red, blue) and one red
// pixel of data; Qt's reader lays the rest of the picture out blank, as it
// does for the thin GIFs a member of a shared book could upload (Qt writes
// no GIF, so the bytes are put together here).
inline QByteArray gif(quint16 width, quint16 height) {
    const auto le16 = [](quint16 v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); };
    QByteArray gif("GIF89a");
    gif += le16(width) + le16(height) + QByteArray("\x80\x00\x00\xff\x00\x00\x00\x00\xff", 9);
    gif += QByteArray(",") + QByteArray(4, '\0') + le16(width) + le16(height) + QByteArray(1, '\0');
    return gif + QByteArray("\x02\x02\x44\x01\x00;", 6);
}

}  // namespace thin_pictures
