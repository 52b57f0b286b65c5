#pragma once

#include <QList>
#include <QString>
#include <optional>

class LocationHostConfig;

// One entry of the host choice: the text shown and the host.
struct Host {
    QString name;
    QString url;
};

// Which API host the requests go to, which host serves the static
// resources, and which HTTP proxy the clients use.
//
// The API host comes from the mainland or the overseas host set, chosen by
// the location mark (ImageHostConfig); within a set the user's choice wins
// over the host of the remote configuration, which wins over the built-in
// default (HostSettings). The environment variable ZELTO_API_HOST, when it
// holds an allowed address, replaces the current API host whatever the set,
// so that tests and a local server can be used.
//
// Every setting is a system preference in plain text, read on first use and
// then held in memory. Hosts refused by HostPolicy are logged and leave the
// previous host in place. UI thread only.
class ServerHostConfig {
public:
    // The API host in use.
    static QString getCurrentHost();
    // The current set's user choice, empty when none.
    static QString getSelectHost();
    // The choice list of the current set: "client-" and the first label of
    // each host's name, with the host.
    static QList<Host> getSelectHostList();
    // Stores the user's choice in the current set and drops the shared HTTP
    // client, so that the next request goes to it. False, and nothing
    // changes, when the host is refused.
    static bool updateSelectHost(const QString& url);

    // Store the remote configuration's host of the mainland or the overseas
    // set. The shared HTTP client keeps its host until it is next rebuilt.
    static bool updateConfigHost(const QString& url);
    static bool updateOverSeasConfigHost(const QString& url);

    // Stores the remote configuration's resource host.
    static bool updateResHost(const QString& url);
    // The resource host followed by the path.
    static QString getResUrl(const QString& path);

    // The saved HTTP proxy as host, ":" and port; empty when none.
    static QString getServerProxy();
    // Stores the proxy (none or the empty text removes it) and drops the
    // shared HTTP client. False, and nothing changes, when the text is not a
    // host and port.
    static bool setServerProxy(const std::optional<QString>& value);

    // The two sets, built on first use.
    static LocationHostConfig& _getChinaConfig();
    static LocationHostConfig& _getOverseasConfig();
    static LocationHostConfig& _getCurrentConfig();

    // Forgets every value held in memory, so the next use reads the store
    // (and HostSettings) again.
    static void resetForTests();
};
