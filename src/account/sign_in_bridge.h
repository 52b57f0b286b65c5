#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One platform's sign-in kit (WeChat, QQ, Weibo) as the account pages use
// it. The platforms' own kits do not exist on this system: the desktop
// bridge answers that the sign-in is not available and sends nothing. Tests
// install scripted bridges that answer as a platform would.
class SignInBridge {
public:
    // One answer of the platform to an authorisation.
    struct Answer {
        int errorCode = 0;  // 0 success, -1 cancelled by the user
        std::optional<QString> code;  // WeChat's authorisation code
        QString state;
        QString userId;       // Weibo and QQ
        QString accessToken;  // Weibo and QQ
    };
    using AnswerHandler = std::function<void(const Answer&)>;

    virtual ~SignInBridge() = default;

    // Whether the platform's sign-in can run on this system at all.
    virtual bool isAvailable() const = 0;
    // Registers the product with the platform; false when that failed.
    virtual bool registerApp() = 0;
    // Whether the platform's app is installed (WeChat: else the QR page).
    virtual bool isInstalled() const = 0;
    // Starts an authorisation with the scopes and the state; the answer
    // comes to the handler. False when it could not start.
    virtual bool authorize(const QString& scope, const QString& state) = 0;
    // The one handler of answers (none stops listening).
    virtual void setAnswerHandler(AnswerHandler handler) = 0;

    enum class Platform { WeChat, QQ, Weibo };
    // The bridge of the platform: the installed one, else the desktop one.
    static SignInBridge& of(Platform platform);
    // Replaces the platform's bridge (none: back to the desktop one).
    static void install(Platform platform, std::shared_ptr<SignInBridge> bridge);
};

// The bridge of a platform whose kit this system lacks.
class UnavailableSignInBridge final : public SignInBridge {
public:
    bool isAvailable() const override { return false; }
    bool registerApp() override;
    bool isInstalled() const override { return false; }
    bool authorize(const QString& scope, const QString& state) override;
    void setAnswerHandler(AnswerHandler) override {}
};
