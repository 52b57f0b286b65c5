#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "import_limits.h"
#include "signing_values.h"

// What the server is started with.
//
//   --port N              port on 127.0.0.1; 0 (the default) picks a free one
//   --data FILE           keep the whole state in this SQLite file (created
//                         when missing); without it the state lives in
//                         memory and ends with the process, as the tests
//                         want it
//   --reqid-number N      the signing values (SigningValues); each also
//   --reqid-text T        from the environment: ZELTO_TS_REQID_NUMBER,
//   --digest-text T       ZELTO_TS_REQID_TEXT, ZELTO_TS_DIGEST_TEXT,
//   --token-digits D      ZELTO_TS_TOKEN_DIGITS
//   --reqid-window-ms N   also check the request id itself: it must come
//                         from a time within N ms of the server's clock
//                         (off by default: the client's clock is unknown;
//                         at most 120000, each ms costs an MD5 per request)
//   --clock-ms T          the server's clock stands at T (ms since the epoch)
//                         for that check, so tests with a fixed client clock
//                         can use it
//   --code-digest-text T  the three characters between the account and the
//                         verification code in the code digest that
//                         account/getverifycode answers (also from
//                         ZELTO_TS_CODE_DIGEST_TEXT); the client's default
//                         when not given
//   --idle-ms N           a connection that sends or takes nothing for N ms
//                         is closed (default 30000)
//   --routes              prints every path the server answers, with the
//                         fields a request to it reads (ModuleRegistry::
//                         routes, one JSON list), and ends
//   --crash-app-secret S  the application token the crash-report service
//                         accepts in "app-secret" (also from
//                         ZELTO_TS_CRASH_APP_SECRET); the client's default
//                         when not given
//   --sync-page-size N    bill changes in one page of a pull (default
//                         kDefaultSyncPageSize; tests use small pages to
//                         reach the client's request cap with few bills)
//   --import-...          what reading an uploaded import file may take
//                         (ImportLimits)
struct ServerOptions {
    static constexpr const char* kDefaultCrashAppSecret = "8f3c2a71-5d4e-4b9a-a6c0-2e7f19d3b845";
    static constexpr const char* kDefaultCodeDigestText = "vQ7";

    // The pull's page: large enough that a book of 100,000 bills arrives
    // within the client's 200 requests of one run, small enough that one
    // page holds the server's loop only briefly.
    static constexpr int kDefaultSyncPageSize = 1000;
    static constexpr int kMaxSyncPageSize = 10000;

    quint16 port = 0;
    std::optional<QString> dataFile;
    SigningValues signing;
    std::optional<qint64> reqidWindowMs;
    std::optional<qint64> clockMs;
    QString crashAppSecret = QString::fromLatin1(kDefaultCrashAppSecret);
    QString codeDigestText = QString::fromLatin1(kDefaultCodeDigestText);
    int idleMs = 30000;
    int syncPageSize = kDefaultSyncPageSize;
    bool listRoutes = false;
    ImportLimits import;

    // The options of the arguments (the program name first); none, with the
    // reason in `error`, for a bad argument.
    static std::optional<ServerOptions> parse(const QStringList& arguments, QString* error);
};
