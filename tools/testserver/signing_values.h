#pragma once

#include <QString>
#include <QtGlobal>

// The four fixed values that the client and the server share for signing
// requests. The defaults are the client's; the command line or the
// environment may replace them.
struct SigningValues {
    // Added to the time and the build number in the request id.
    qint64 reqidNumber = 53819264;
    // Closes the text of the request id.
    QString reqidText = QStringLiteral("zt7Qm2vXa9LkP4wRs6Nd");
    // Follows the request id in the request-id digest.
    QString digestText = QStringLiteral("hR3kW8pZy5TqLc");
    // Follows the request id in the request token.
    QString tokenDigits = QStringLiteral("6042917");

    // Empty when the values have the shapes above (8 digits, 20 characters,
    // 14 characters, 7 digits), else what is wrong.
    QString validate() const;
};
