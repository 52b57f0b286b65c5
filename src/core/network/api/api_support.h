#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>

// Small helpers the API classes share to put values into form fields.
namespace api_support {

// The JSON text of a value.
QString jsonText(const nlohmann::ordered_json& value);
// The JSON text of a list of ids: numbers, or texts for text ids.
QString idListText(const QList<qint64>& ids);
QString idListText(const QStringList& ids);
// An empty text that is still sent (the frame leaves out only null texts).
QString emptyText();
// "true" or "false".
QString boolText(bool value);

}  // namespace api_support
