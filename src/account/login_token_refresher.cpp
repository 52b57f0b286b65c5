/*
 * Answers from the token and user that AccountManager holds at the moment of the call.
 */
#include "account/login_token_refresher.h"

#include "account/account_manager.h"

bool LoginTokenRefresher::hasToken() {
    const auto& token = accountManager().token();
    return token && !token->isEmpty();
}

bool LoginTokenRefresher::needRefresh() {
    if (!accountManager().user() || !accountManager().token()) return false;
    // A token object exists here, so hasToken fails only when its text is empty.
    return !hasToken();
}
