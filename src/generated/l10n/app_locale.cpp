/*
 * Builds a locale's name, leaving out the script and country parts that are empty.
 */
#include "generated/l10n/app_locale.h"

QString AppLocale::toString() const {
    QString name = languageCode;
    if (!scriptCode.isEmpty()) name += QLatin1Char('_') + scriptCode;
    if (!countryCode.isEmpty()) name += QLatin1Char('_') + countryCode;
    return name;
}
