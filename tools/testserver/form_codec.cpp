/*
 * Turns a form body into name and value pairs in the order sent, repeated names included. The body
 * is split while still encoded and each half decoded afterwards, so an escaped "&" or "=" stays
 * part of its text.
 */
#include "form_codec.h"

namespace {

int formCodecHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pass over the part: Qt's own percent decoding copies the text again
// for every escape, which a large form post turns into seconds.
QString formCodecDecodePart(QByteArrayView part) {
    // Bytes are gathered first and read as UTF-8 at the end, since one character may span escapes:
    // "%C3%A9" gives C3 (12 * 16 + 3) and A9, together "é".
    QByteArray bytes;
    bytes.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%' && i + 2 < part.size() && formCodecHexValue(part[i + 1]) >= 0 &&
                   formCodecHexValue(part[i + 2]) >= 0) {
            bytes.append(char(formCodecHexValue(part[i + 1]) * 16 + formCodecHexValue(part[i + 2])));
            i += 2;
        } else {
            // A "%" without two hex digits after it stays as it is.
            bytes.append(c);
        }
    }
    return QString::fromUtf8(bytes);
}

}  // namespace

std::vector<std::pair<QString, QString>> FormCodec::decode(const QByteArray& encoded) {
    std::vector<std::pair<QString, QString>> fields;
    for (const QByteArray& pair : encoded.split('&')) {
        if (pair.isEmpty()) continue;
        const QByteArrayView view(pair);
        const qsizetype eq = view.indexOf('=');
        if (eq < 0) fields.emplace_back(formCodecDecodePart(view), QString());
        else fields.emplace_back(formCodecDecodePart(view.first(eq)), formCodecDecodePart(view.sliced(eq + 1)));
    }
    return fields;
}
