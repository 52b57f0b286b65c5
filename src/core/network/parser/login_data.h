#pragma once

#include <QString>
#include <optional>

#include "bean/user.h"

// The reply of a login: the user and the login token.
class LoginData {
public:
    std::optional<User> user;
    std::optional<QString> token;
};
