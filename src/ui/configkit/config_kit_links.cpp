#include "ui/configkit/config_kit_links.h"

#include <QUrl>

#include "core/functions/functions.h"
#include "ui/goto/goto_handler.h"
#include "utils/logger.h"

bool openConfigKitLink(QWidget* context, const QString& link) {
    if (link.trimmed().isEmpty()) return false;
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return functions::openUrl(link.trimmed(), false);
    if (scheme == GotoHandler::kScheme) return GotoHandler::openGoto(context, link.trimmed());
    logger::loge(QStringLiteral("ConfigKit: refused to open a link of scheme \"") + scheme + QStringLiteral("\""));
    return false;
}
