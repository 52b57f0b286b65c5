#pragma once

#include <QString>

#include "utils/login_session.h"

// A login session installed for the lifetime of the object.
class FakeLoginSession final : public LoginSession {
public:
    FakeLoginSession() { LoginSession::install(this); }
    ~FakeLoginSession() override { LoginSession::install(nullptr); }
    FakeLoginSession(const FakeLoginSession&) = delete;
    FakeLoginSession& operator=(const FakeLoginSession&) = delete;

    bool isLoggedIn() const override { return !userId.isEmpty(); }
    QString loginUserId() const override { return userId; }

    QString userId;
};
