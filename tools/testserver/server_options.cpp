/*
 * Turns the command line, and for some values the environment, into a ServerOptions, stopping at
 * the first bad value with its reason in `error`. The parser checks the syntax first; then each
 * value is read, range-checked and copied into the result. What is not given keeps the default of
 * the struct. The signing values are gathered from either source and validated together once all
 * are in place.
 */
#include "server_options.h"

#include <QCommandLineParser>

namespace {

// None for text that is not wholly a decimal number or does not fit 64 bits: "12x" and "" both
// give none. Callers therefore test for none before they compare the range.
std::optional<qint64> toInt(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption reqidNumber(QStringLiteral("reqid-number"), QStringLiteral("Signing number."),
                                         QStringLiteral("N"));
    const QCommandLineOption reqidText(QStringLiteral("reqid-text"), QStringLiteral("Signing text."),
                                       QStringLiteral("T"));
    const QCommandLineOption digestText(QStringLiteral("digest-text"), QStringLiteral("Digest text."),
                                        QStringLiteral("T"));
    const QCommandLineOption tokenDigits(QStringLiteral("token-digits"), QStringLiteral("Token digits."),
                                         QStringLiteral("D"));
    const QCommandLineOption window(QStringLiteral("reqid-window-ms"), QStringLiteral("Request-id time window."),
                                    QStringLiteral("N"));
    const QCommandLineOption clock(QStringLiteral("clock-ms"), QStringLiteral("Fixed server clock."),
                                   QStringLiteral("T"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("State file (SQLite)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption crashSecret(QStringLiteral("crash-app-secret"),
                                         QStringLiteral("Token of the crash-report service."), QStringLiteral("S"));
    const QCommandLineOption codeDigest(QStringLiteral("code-digest-text"),
                                        QStringLiteral("Text of the verification-code digest."), QStringLiteral("T"));
    const QCommandLineOption idle(QStringLiteral("idle-ms"), QStringLiteral("Idle time before a connection closes."),
                                  QStringLiteral("N"));
    const QCommandLineOption routes(QStringLiteral("routes"), QStringLiteral("Print the routes and end."));
    const QCommandLineOption pageSize(QStringLiteral("sync-page-size"),
                                      QStringLiteral("Bill changes in one page of a pull."), QStringLiteral("N"));
    // An option missing from this list would be refused by parse() as unknown.
    parser.addOptions({port, data, reqidNumber, reqidText, digestText, tokenDigits, window, clock, crashSecret, codeDigest,
                       idle, routes, pageSize});
    // Has to come before parse(), which accepts only the options added by then.
    ImportLimits::addOptions(parser);
    // parse() only reports a problem, where process() would print it and end the program; the
    // caller decides what happens.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Every option here is named, so a stray word is an error: "--port 80 81" leaves 81 over and
    // is refused.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument ") + parser.positionalArguments().first();
        return std::nullopt;
    }

    ServerOptions options;
    // Only noted here; the other options are still checked, so --routes with a bad port fails as
    // well.
    options.listRoutes = parser.isSet(routes);
    const auto portValue = toInt(parser.value(port));
    // Without --port the parser gives its default "0", so a none here means bad text. The range
    // keeps the cast below exact: 65536 would wrap to 0, which asks for any free port.
    if (!portValue || *portValue < 0 || *portValue > 65535) {
        *error = QStringLiteral("--port needs a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = static_cast<quint16>(*portValue);
    if (parser.isSet(data)) {
        // "--data=" counts as set with an empty value. It is refused, since a missing dataFile is
        // what stands for state in memory.
        if (parser.value(data).isEmpty()) {
            *error = QStringLiteral("--data needs a file name");
            return std::nullopt;
        }
        options.dataFile = parser.value(data);
    }

    // The command line wins over the environment.
    auto text = [&](const QCommandLineOption& option, const char* env) -> std::optional<QString> {
        if (parser.isSet(option)) return parser.value(option);
        // A variable that is set but empty counts as given: an empty crash secret from the
        // environment is refused below and does not fall back to the default.
        if (qEnvironmentVariableIsSet(env)) return qEnvironmentVariable(env);
        return std::nullopt;
    };
    if (auto value = text(reqidNumber, "ZELTO_TS_REQID_NUMBER")) {
        const auto number = toInt(*value);
        // The text may come from the environment too, so an empty variable ends here as an error.
        if (!number) {
            *error = QStringLiteral("the request-id number is not a number");
            return std::nullopt;
        }
        options.signing.reqidNumber = *number;
    }
    // The three texts are taken as they come; validate() judges them further down, along with the
    // number.
    if (auto value = text(reqidText, "ZELTO_TS_REQID_TEXT")) options.signing.reqidText = *value;
    if (auto value = text(digestText, "ZELTO_TS_DIGEST_TEXT")) options.signing.digestText = *value;
    if (auto value = text(tokenDigits, "ZELTO_TS_TOKEN_DIGITS")) options.signing.tokenDigits = *value;
    if (auto value = text(crashSecret, "ZELTO_TS_CRASH_APP_SECRET")) {
        if (value->isEmpty()) {
            *error = QStringLiteral("--crash-app-secret needs a value");
            return std::nullopt;
        }
        options.crashAppSecret = *value;
    }
    if (auto value = text(codeDigest, "ZELTO_TS_CODE_DIGEST_TEXT")) {
        // size() counts UTF-16 units, so a character outside the basic plane counts as two.
        if (value->size() != 3) {
            *error = QStringLiteral("--code-digest-text needs three characters");
            return std::nullopt;
        }
        options.codeDigestText = *value;
    }
    if (parser.isSet(idle)) {
        const auto value = toInt(parser.value(idle));
        // From 1 ms to one hour; the upper bound also lets the value fit an int.
        if (!value || *value < 1 || *value > 3600000) {
            *error = QStringLiteral("--idle-ms needs a number from 1 to 3600000");
            return std::nullopt;
        }
        options.idleMs = int(*value);
    }
    if (parser.isSet(pageSize)) {
        const auto value = toInt(parser.value(pageSize));
        // The same constant bounds the value and fills the message, so the two cannot drift apart.
        if (!value || *value < 1 || *value > kMaxSyncPageSize) {
            *error = QStringLiteral("--sync-page-size needs a number from 1 to %1").arg(kMaxSyncPageSize);
            return std::nullopt;
        }
        options.syncPageSize = int(*value);
    }
    if (!ImportLimits::read(parser, options.import, error)) return std::nullopt;
    // Runs after both sources were read, so it sees the final mix of given and default values. An
    // empty text means no complaint.
    if (const QString invalid = options.signing.validate(); !invalid.isEmpty()) {
        *error = invalid;
        return std::nullopt;
    }

    if (parser.isSet(window)) {
        const auto value = toInt(parser.value(window));
        // 0 is a given value and sets reqidWindowMs; only leaving the option out keeps the check
        // off.
        if (!value || *value < 0 || *value > 120000) {
            *error = QStringLiteral("--reqid-window-ms needs a number from 0 to 120000");
            return std::nullopt;
        }
        options.reqidWindowMs = *value;
    }
    if (parser.isSet(clock)) {
        const auto value = toInt(parser.value(clock));
        // 0 is allowed and stands for the epoch itself; above it only the 64-bit range limits the
        // time.
        if (!value || *value < 0) {
            *error = QStringLiteral("--clock-ms needs a time in milliseconds");
            return std::nullopt;
        }
        options.clockMs = *value;
    }
    return options;
}
