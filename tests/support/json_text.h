#pragma once

#include "bean/json_utils.h"

// A JSON value from text written in a test.
inline json_utils::Json J(const char* text) { return json_utils::Json::parse(text); }

#include <QFile>
#include <QString>

// The JSON document in a file; null when the file cannot be read.
inline json_utils::Json readJsonFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return json_utils::Json::parse(f.readAll().toStdString());
}
