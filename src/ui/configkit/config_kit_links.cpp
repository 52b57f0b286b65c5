/*
 * Decides by scheme whether a configured link may be opened, and reports whether it was.
 */
#include "ui/configkit/config_kit_links.h"

#include <QUrl>

#include "core/functions/functions.h"
#include "core/network/host_policy.h"
#include "utils/logger.h"

bool openConfigKitLink(const QString& link) {
    if (link.trimmed().isEmpty()) return false;
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return functions::openUrl(link.trimmed(), false);
    if (scheme == QLatin1String("ztgoto")) {
        // The internal pages register with the goto handler as they land.
        logger::logd(QStringLiteral("ConfigKit: no page opens ") + HostPolicy::forLog(link));
        return false;
    }
    // A link without a scheme, such as "page/a", also ends here with an empty scheme. The log gets
    // the scheme, not the whole link.
    logger::loge(QStringLiteral("ConfigKit: refused to open a link of scheme \"") + scheme + QStringLiteral("\""));
    return false;
}
