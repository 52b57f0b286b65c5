#include "utils/login_session.h"

namespace {

class LoggedOut final : public LoginSession {
public:
    bool isLoggedIn() const override { return false; }
    QString loginUserId() const override { return QString(); }
};

const LoginSession*& installedLoginSession() {
    static const LoginSession* session = nullptr;
    return session;
}

}  // namespace

const LoginSession& LoginSession::current() {
    static const LoggedOut loggedOut;
    const LoginSession* session = installedLoginSession();
    return session ? *session : loggedOut;
}

void LoginSession::install(const LoginSession* session) { installedLoginSession() = session; }
