#pragma once

#include <QString>

// Who is logged in, as far as the utilities need to know. The login account
// holder installs itself here; until then nobody is logged in.
class LoginSession {
public:
    virtual ~LoginSession() = default;

    // True when both a user record and a login token are held.
    virtual bool isLoggedIn() const = 0;
    // The login user id, or the empty text when nobody is logged in.
    virtual QString loginUserId() const = 0;

    // The installed session, or a logged-out one.
    static const LoginSession& current();
    // Not owned; nullptr restores the logged-out session.
    static void install(const LoginSession* session);
};
