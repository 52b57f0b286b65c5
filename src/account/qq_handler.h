#pragma once

// Starts a QQ authorisation through the QQ bridge, with the permission
// "get_simple_userinfo"; it neither waits nor reports an outcome. False when
// QQ sign-in is not available on this system (nothing was started).
class QQHandler {
public:
    static bool startAuth();
};
