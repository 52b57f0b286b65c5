#pragma once

// Whether the stored login has lost its token: the home page then shows its
// account-upgrade screen instead of its content. Reads AccountManager each
// time it is asked.
class LoginTokenRefresher {
public:
    // A token that is not empty is held.
    static bool hasToken();
    // True exactly when a user is held together with an empty token text;
    // false without a user or without any token.
    static bool needRefresh();
};
