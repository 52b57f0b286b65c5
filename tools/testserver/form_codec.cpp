#include "form_codec.h"

namespace {

QString decodePart(QByteArray part) {
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

}  // namespace

std::vector<std::pair<QString, QString>> FormCodec::decode(const QByteArray& encoded) {
    std::vector<std::pair<QString, QString>> fields;
    for (const QByteArray& pair : encoded.split('&')) {
        if (pair.isEmpty()) continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0) fields.emplace_back(decodePart(pair), QString());
        else fields.emplace_back(decodePart(pair.left(eq)), decodePart(pair.mid(eq + 1)));
    }
    return fields;
}
