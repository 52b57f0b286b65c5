// Every route of zelto-server, as its registry lists them (zelto-server
// --routes), against the program's own server (--data): each field a route
// reads, missing, empty, null and of every JSON kind, and objects whose
// usual keys hold every kind. Each request gets an answer and the server
// keeps answering. A new route is covered by being in the registry.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <map>

#include "support/data_mode_server.h"

namespace {

using Json = nlohmann::ordered_json;

Json hostileRoutes() {
    QProcess process;
    process.start(QStringLiteral(ZELTO_SERVER_PATH), {QStringLiteral("--routes")});
    if (!process.waitForFinished(10000)) return Json::array();
    return Json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
}

// The values each field is given in turn; none stands for the field left out.
std::vector<std::optional<QString>> hostileValues() {
    std::vector<std::optional<QString>> values = {
        std::nullopt, QString(), QStringLiteral("null"), QStringLiteral("{}"), QStringLiteral("[]"),
        QStringLiteral("\"x\""), QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("1.5"),
        QStringLiteral("true"), QStringLiteral("1e999"), QStringLiteral("18446744073709551616"),
        QStringLiteral("-9223372036854775809"), QStringLiteral("x"), QStringLiteral("[{}]"), QStringLiteral("[null]"),
        QStringLiteral("[[]]"), QStringLiteral("[1]"), QStringLiteral("[\"x\"]"), QString(QChar(0)),
        QStringLiteral("{\"a\":{}}"),
    };
    // Objects whose keys, those the client's records and filters use, all
    // hold one kind.
    static const char* const keys[] = {"sort", "id", "bookid", "name", "type", "money", "time", "range", "bills",
                                       "changelist", "dellist", "list", "categories", "taggroups", "status", "count",
                                       "data", "repeat", "end", "month", "year", "assetid", "tags", "images",
                                       "currency", "extra", "code", "account", "pwd", "logs"};
    for (const Json& kind : {Json(nullptr), Json::object(), Json::array(), Json("x"), Json(-1), Json(1.5), Json(true),
                             Json::array({Json::object()})}) {
        Json object = Json::object();
        for (const char* key : keys) object[key] = kind;
        values.push_back(QString::fromStdString(object.dump()));
    }
    return values;
}

class HostileRequestsTest : public DataModeServerTest {};

TEST_F(HostileRequestsTest, EveryRouteAnswersEveryKindOfValueAndTheServerStaysUp) {
    const Json routes = hostileRoutes();
    ASSERT_TRUE(routes.is_array());
    ASSERT_GT(routes.size(), 50u);
    // The fields a route reads only when they are there are listed too, so
    // that they are given every kind of value as well.
    const std::map<std::string, std::string> optional = {
        {"import/submitfile", "assetid"}, {"account/loginwx", "webauth"}, {"account/bindwx", "webauth"}};
    for (const auto& [path, field] : optional) {
        SCOPED_TRACE(path);
        bool listed = false;
        for (const Json& route : routes)
            if (route["path"] == path)
                listed = std::find(route["fields"].begin(), route["fields"].end(), Json(field)) != route["fields"].end();
        EXPECT_TRUE(listed) << field;
    }
    // Spare users, for when a route ends a session (logout).
    std::vector<Login> users;
    for (int i = 0; i < 3; ++i) users.push_back(registerUser(QStringLiteral("hostile%1@b.c").arg(i)));
    for (const Login& user : users) ASSERT_FALSE(user.uid.isEmpty());
    size_t current = 0;
    const auto values = hostileValues();

    for (const Json& route : routes) {
        QString path = QString::fromStdString(route["path"].get<std::string>());
        if (path.endsWith(QLatin1Char('/'))) path += QStringLiteral("x");
        const bool isSigned = route["signed"].get<bool>();
        QStringList fields;
        for (const Json& field : route["fields"]) fields.append(QString::fromStdString(field.get<std::string>()));
        // A route that reads no field still gets a "v" of every kind.
        if (fields.isEmpty()) fields.append(QStringLiteral("v"));
        SCOPED_TRACE(path.toStdString());
        const Login& user = users[current];
        for (const QString& varied : fields) {
            for (const auto& value : values) {
                Fields sent;
                for (const QString& field : fields) {
                    if (field == varied) {
                        if (value) sent.emplace_back(field, *value);
                    } else {
                        sent.emplace_back(field, field == QLatin1String("uid") ? user.uid : QStringLiteral("1"));
                    }
                }
                SCOPED_TRACE(varied.toStdString() + "=" + value.value_or(QStringLiteral("<none>")).toStdString());
                if (isSigned) {
                    const auto reply = _server->call("POST", path, data_mode::form(sent),
                                                     data_mode::signedFormHeaders(path, user.token));
                    ASSERT_EQ(reply.status == 200 || reply.status == 404, true) << reply.status;
                    const Json envelope = Json::parse(reply.body.toStdString(), nullptr, false);
                    ASSERT_TRUE(envelope.is_object() && envelope.contains("ec") && envelope["ec"].is_number_integer())
                        << reply.body.toStdString();
                } else {
                    const QString query = QString::fromLatin1(data_mode::form(sent));
                    for (const QByteArray& method : {QByteArray("GET"), QByteArray("POST")}) {
                        const auto reply = _server->call(method, path + QStringLiteral("?") + query, value.value_or(QString()).toUtf8(),
                                                         {{"Authorization", "UpToken " + user.token},
                                                          {"Content-Type", "application/json"}});
                        ASSERT_GT(reply.status, 0) << method.constData();
                        ASSERT_LT(reply.status, 500) << method.constData() << " " << reply.body.toStdString();
                    }
                }
            }
        }
        ASSERT_TRUE(pingAnswers());
        // A route that ended the session hands over to the next user.
        const Json still = post(QStringLiteral("account/loginrecords2"), {{"uid", user.uid}}, user.token);
        if (still["ec"] != 200 && current + 1 < users.size()) ++current;
    }
    EXPECT_TRUE(_server->isRunning());
    EXPECT_TRUE(pingAnswers());
}

}  // namespace
