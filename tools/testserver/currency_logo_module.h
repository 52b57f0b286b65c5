#pragma once

#include <QByteArray>
#include <QString>

#include "module.h"

// The currency logos of the resource host: GET "currencylogo/<CODE>.png"
// for a code of two to five capital letters answers a small PNG tile drawn
// from the code (a two-colour diagonal ground with a ring), the same tile for
// the same code. Anything else is 404. "currency/listv2" names these
// addresses as the currencies' `logo`.
class CurrencyLogoModule final : public Module {
public:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    QStringList paths() const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

    // The tile of a code, PNG bytes.
    static QByteArray picture(const QString& code);
    // The path of a code's tile below the host.
    static QString pathOf(const QString& code) { return QStringLiteral("currencylogo/") + code + QStringLiteral(".png"); }
};
