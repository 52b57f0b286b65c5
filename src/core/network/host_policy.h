#pragma once

#include <QString>

// Which addresses the client accepts as hosts of its own servers (the API
// hosts, the remote configuration addresses, the crash-report services) and
// as its resource host.
//
// A server host must be an absolute HTTPS address with a host name; plain
// HTTP is accepted only for the loopback addresses (127.0.0.0/8, ::1,
// localhost), so that a local server can stand in. A resource host may be
// HTTP or HTTPS. Neither may carry a user name, password, query or fragment.
class HostPolicy {
public:
    static bool isAllowedServerHost(const QString& url);
    static bool isAllowedResourceHost(const QString& url);

    // The checks above that also log, at error level, the refused address
    // and what it was meant for ("select host", ...).
    static bool checkServerHost(const QString& url, const QString& purpose);
    static bool checkResourceHost(const QString& url, const QString& purpose);

    // Whether a host (as QUrl::host gives it) is this machine: localhost,
    // 127.0.0.0/8 or ::1.
    static bool isLoopbackHost(const QString& host);

    // The address as it may appear in a log line: without user information;
    // an address that cannot be read appears by its length only.
    static QString forLog(const QString& url);
};
