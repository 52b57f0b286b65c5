#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// application/x-www-form-urlencoded as browsers and servers read it: pairs
// split by "&", name and value split at the first "=", "+" for a space,
// percent escapes of UTF-8 bytes.
class FormCodec {
public:
    static std::vector<std::pair<QString, QString>> decode(const QByteArray& encoded);
};
