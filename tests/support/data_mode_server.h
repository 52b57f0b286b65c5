/*
 * Gives a test a server on a database file in a temporary folder and talks to it through signed
 * form posts. SetUp calls start, which a test can call again to replace the server while the
 * folder and its files stay. Requests go through post, which encodes the fields, signs the path
 * and parses the reply as JSON. registerUser has to request a code before it can read one from the
 * outbox file; the token it returns is what later posts pass to act as that user.
 */
#pragma once

// zelto-server as the program runs it (--data FILE in a temporary folder),
// with signed form posts and accounts registered through the outbox file.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server_outbox.h"
#include "support/test_server.h"
#include "support/test_signing.h"

namespace data_mode {

using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<QString, QString>>;

inline QString md5(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Key and value are encoded separately, so that a & or = inside a value cannot split the field:
// {v, a&b} and {t, 1} become v=a%26b&t=1.
inline QByteArray form(const Fields& fields) {
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// The signed headers of a form post to "module/action".
inline QList<QPair<QByteArray, QByteArray>> signedFormHeaders(const QString& path, const QByteArray& token = {}) {
    const QStringList parts = path.split(QLatin1Char('/'));
    auto headers = test_signing::signedHeaders(parts.value(0).toUtf8(), parts.value(1).toUtf8());
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    headers.append(qMakePair(QByteArray("devid"), QByteArray("device-1")));
    if (!token.isEmpty()) headers.append(qMakePair(QByteArray("utoken"), token));
    return headers;
}

}  // namespace data_mode

class DataModeServerTest : public ::testing::Test {
protected:
    using Json = data_mode::Json;
    using Fields = data_mode::Fields;

    void SetUp() override { start(); }
    void start(const QStringList& extra = {}) {
        // The old server goes first; otherwise make_unique would build the new one while the old
        // one still existed on the same file.
        _server.reset();
        _server = std::make_unique<TestServer>(QStringList{QStringLiteral("--data"), dataFile()} + extra);
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
    }
    QString dataFile() const { return _dir.filePath(QStringLiteral("server.db")); }
    QString outboxFile() const { return _dir.filePath(QStringLiteral("server-outbox.txt")); }

    // The reply's envelope; null when the reply is not JSON.
    Json post(const QString& path, const Fields& fields, const QByteArray& token = QByteArray()) {
        const auto reply = _server->call("POST", path, data_mode::form(fields), data_mode::signedFormHeaders(path, token));
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }

    struct Login {
        QString uid;
        QByteArray token;
    };
    Login registerUser(const QString& account, const QString& password = QStringLiteral("pw")) {
        EXPECT_EQ(post(QStringLiteral("account/getverifycode"), {{"v", account}, {"t", "1"}})["ec"], 200);
        const QString code = server_outbox::lastCodeInFile(outboxFile(), account);
        // The registration travels as one JSON text in the field v, with the password as its MD5
        // hex digest.
        const Json registration = {{"name", "N"}, {"pwd", data_mode::md5(password).toStdString()},
                                   {"code", code.toStdString()}, {"account", account.toStdString()}};
        const Json made = post(QStringLiteral("account/register"), {{"v", QString::fromStdString(registration.dump())}});
        EXPECT_EQ(made["ec"], 200) << made.dump();
        // EXPECT_EQ records a refusal without stopping, so the empty Login keeps the code below
        // from reading a user out of a refused reply.
        if (made["ec"] != 200) return {};
        return {QString::fromStdString(made["data"]["user"]["id"].get<std::string>()),
                QByteArray::fromStdString(made["data"]["token"].get<std::string>())};
    }
    Json login(const QString& account, const QString& password = QStringLiteral("pw")) {
        return post(QStringLiteral("account/login"), {{"v", account}, {"pwd", data_mode::md5(password)}});
    }
    bool pingAnswers() { return post(QStringLiteral("common/ping"), {{"a", "1"}})["ec"] == 200; }

    // Declared before _server and so destroyed after it: the folder outlasts the server that uses
    // it.
    QTemporaryDir _dir;
    std::unique_ptr<TestServer> _server;
};
