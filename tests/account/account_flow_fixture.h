#pragma once

// Nobody logged in, one zelto-server for the suite, a real database file
// and preference store in a home of their own, recorded toasts and login
// events, and the program clock fixed (movable). Accounts are made on the
// server the way a person makes them: a code from the server's outbox.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "account/account_digests.h"
#include "account/account_manager.h"
#include "account/register_info_presenter_impl.h"
#include "account/register_verify_presenter_impl.h"
#include "account/sign_in_bridge.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/network/abs_request.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "support/server_outbox.h"
#include "utils/clock.h"

namespace accountflowtest {

// 2026-03-10 11:00:00 UTC.
inline constexpr qint64 kAccountFlowStartMs = 1773140400000LL;

// A platform kit that answers as the test tells it.
class ScriptedSignInBridge final : public SignInBridge {
public:
    bool isAvailable() const override { return true; }
    bool registerApp() override { return true; }
    bool isInstalled() const override { return installed; }
    bool authorize(const QString& scope, const QString& state) override {
        scopes.append(scope);
        states.append(state);
        return true;
    }
    void setAnswerHandler(AnswerHandler h) override { handler = std::move(h); }
    void answer(const Answer& a) {
        if (handler) handler(a);
    }

    bool installed = true;
    QStringList scopes;
    QStringList states;
    AnswerHandler handler;
};

class AccountFlowFixture : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetAccounts();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        ToastSink::install(&toasts);
        nowMs = kAccountFlowStartMs;
        zelto::clock::setForTests([this] { return nowMs; });
        AbsRequest::setAccountHooks({[] { return AccountManager::instance().token(); }, [] {}});
        ASSERT_NE(DBProvider::db().tryOpen().state, DbOpenStatus::State::Failed);
        BookManager::instance().init();
        _listener = EventBus::makeListener([this](const QVariant& argument) {
            events.append(QStringLiteral("account.change:") +
                          (argument.toBool() ? QStringLiteral("true") : QStringLiteral("false")));
        });
        EventBus::instance().addListener(EventNames::accountChange, _listener);
    }
    void TearDown() override {
        _listener.reset();
        for (auto platform : {SignInBridge::Platform::WeChat, SignInBridge::Platform::QQ, SignInBridge::Platform::Weibo})
            SignInBridge::install(platform, nullptr);
        AbsRequest::setAccountHooks({});
        resetAccounts();
        ToastSink::install(nullptr);
        zelto::clock::setForTests({});
        qunsetenv("ZELTO_API_HOST");
        ServerHostTest::TearDown();
    }

    static void resetAccounts() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
    }

    // The code the server sent last to the account.
    static QString codeFor(const QString& account) { return server_outbox::lastCodeFor(*_server, account); }

    // Asks for a code on a verification presenter and gives the code from
    // the outbox.
    QString requestCode(RegisterVerifyPresenterImpl& verify, const QString& account) {
        QCoro::waitFor(verify.getVerifyCode(account));
        return codeFor(account.trimmed());
    }

    // Registers the account (logged in afterwards) and moves the clock on.
    void registerAccount(const QString& account, const QString& password, const QString& name = QStringLiteral("Ann")) {
        RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeRegister);
        const QString code = requestCode(verify, account);
        ASSERT_FALSE(code.isEmpty());
        ASSERT_EQ(QCoro::waitFor(verify.startRegister(account, code)), RegisterVerifyPresenterImpl::Next::RegisterInfoPage);
        RegisterInfoPresenterImpl info(account, code);
        info.setAvatar(QStringLiteral("avatar-1"));
        ASSERT_TRUE(QCoro::waitFor(info.submitProfile(name, password)));
        ASSERT_TRUE(AccountManager::instance().isLogin());
        nowMs += 60000;
    }

    // The recorded requests of the path, oldest first.
    static QList<Json> requestsTo(const char* path) {
        QList<Json> out;
        for (const Json& request : _server->requests())
            if (request.value("path", std::string()) == path) out.append(request);
        return out;
    }
    static QStringList paths() {
        QStringList out;
        for (const Json& request : _server->requests()) out.append(QString::fromStdString(request.value("path", std::string())));
        return out;
    }
    static QString field(const Json& request, const char* name) {
        const Json fields = request.contains("form") ? request["form"] : Json::object();
        return fields.contains(name) && fields[name].is_string() ? QString::fromStdString(fields[name].get<std::string>())
                                                                 : QString();
    }

    qint64 nowMs = kAccountFlowStartMs;
    RecordingToastSink toasts;
    QStringList events;
    EventBus::Listener _listener;
};

}  // namespace accountflowtest
