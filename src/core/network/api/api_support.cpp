/*
 * Turns values into the text put into form fields; both id-list overloads build a JSON array and
 * serialise it through jsonText, so an empty list gives "[]" rather than an empty text.
 */
#include "core/network/api/api_support.h"

#include <nlohmann/json.hpp>

namespace api_support {

QString jsonText(const nlohmann::ordered_json& value) { return QString::fromStdString(value.dump()); }

QString idListText(const QList<qint64>& ids) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const qint64 id : ids) list.push_back(id);
    return jsonText(list);
}

QString idListText(const QStringList& ids) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Text ids stay quoted, as in ["7","8"], where the numeric overload gives [7,8].
    for (const QString& id : ids) list.push_back(id.toStdString());
    return jsonText(list);
}

QString emptyText() { return QStringLiteral(""); }

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace api_support
