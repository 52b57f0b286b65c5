#pragma once

#include <QStringList>

#include "server_reply.h"
#include "server_request.h"

// One part of the server side (ping, sync, endpoints, uploads, crash
// logs...): answers the API paths it names. Requests reach a module only
// after their signature was accepted and no script answered them instead.
class Module {
public:
    virtual ~Module() = default;

    // The paths handled, as "module/action".
    virtual QStringList paths() const = 0;
    virtual ServerReply handle(const ServerRequest& request) = 0;
    // The request fields the path reads (form fields, or the query's for
    // the services beside the API): what `zelto-server --routes` lists.
    virtual QStringList fieldsOf(const QString& path) const {
        (void)path;
        return {};
    }
    // Runs before every signed request of a user, in the request's
    // transaction: work the user's data has come due for since the last one.
    virtual void beforeRequest(const QString& uid) { (void)uid; }
    // Forgets the module's state (POST /__control/reset).
    virtual void reset() {}
    // Whether requests must carry the client's signature and be form posts
    // (the API); false for the services beside it (crash logs, the remote
    // configuration document), which check their requests themselves.
    virtual bool signedApi() const { return true; }
};
