#pragma once

#include <QString>

class QNetworkAccessManager;

// The HTTP client that the API requests share. It is made on first use
// through ProxyHttpOverrides, on the API host current at that moment
// (baseUrl), and kept until something drops it: a change of the chosen host,
// of the location or of the proxy. The next use then makes a new one.
//
// A dropped client is not destroyed under the requests still running on it:
// it goes once every reply it made has been deleted. Replies stay children
// of the client, so their owners delete them (deleteLater) when done.
// UI thread only.
class SharedHttpClient {
public:
    // The shared client, made when there is none, or made anew when the
    // environment's API host (ZELTO_API_HOST) changed since it was made.
    static QNetworkAccessManager* client();
    // The API host the shared client was made on (made when there is none).
    static QString baseUrl();
    // Whether a shared client exists at the moment.
    static bool exists();
    // Forgets the shared client; see above for its requests in flight.
    static void drop();

    static void resetForTests();
};
