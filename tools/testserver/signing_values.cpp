/*
 * Checks the shapes of the signing values in turn and returns the first complaint, so an empty
 * string means that they passed.
 */
#include "signing_values.h"

#include <QRegularExpression>

QString SigningValues::validate() const {
    if (reqidNumber < 10000000 || reqidNumber > 99999999) return QStringLiteral("the request-id number needs 8 digits");
    if (reqidText.size() != 20) return QStringLiteral("the request-id text needs 20 characters");
    if (digestText.size() != 14) return QStringLiteral("the digest text needs 14 characters");
    // Text, not a number: leading zeros are kept and count as digits.
    static const QRegularExpression sevenDigits(QStringLiteral("^[0-9]{7}$"));
    if (!sevenDigits.match(tokenDigits).hasMatch()) return QStringLiteral("the token digits need 7 digits");
    return QString();
}
