#pragma once

#include <QString>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "module.h"
#include "server_state.h"

// A module whose endpoints are rows of a table: the path and the form
// fields the request must carry. A request without one of them is answered
// {"ec": 400, "em": "<field> missing"} before the module sees it.
class EndpointModule : public Module {
public:
    using Json = nlohmann::ordered_json;

    struct Endpoint {
        const char* path;
        // The required form fields, separated by spaces.
        const char* required;
        // The other form fields it reads, likewise.
        const char* optional = "";
    };

    QStringList paths() const override;
    QStringList fieldsOf(const QString& path) const override;
    ServerReply handle(const ServerRequest& request) final;

protected:
    EndpointModule(ServerState& state, std::initializer_list<Endpoint> endpoints);

    // Answers a request whose required fields are all there.
    virtual ServerReply answer(const QString& path, const ServerRequest& request) = 0;

    static ServerReply ok(const Json& data = nullptr);
    static ServerReply refuse(const QString& why);
    static ServerReply notFound(const QString& what);
    // The field as JSON; none when it is missing or not JSON. JSON nested
    // deeper than the client accepts throws FieldError, unparsed.
    static std::optional<Json> jsonField(const ServerRequest& request, const char* name);
    // The field as an integer; none when it is missing or not one.
    static std::optional<qint64> intField(const ServerRequest& request, const char* name);
    static QString textField(const ServerRequest& request, const char* name);
    static QString uidOf(const ServerRequest& request) { return textField(request, "uid"); }
    // A JSON list of records as {"list": [...]}.
    static Json listData(const Json& list);

    // A new server id: never one the server gave before, far below the
    // client's own ids (the time in milliseconds followed by six digits).
    qint64 newId();

    // A user's collection (a JSON list, empty when none) and its update.
    Json collection(const QString& module, const QString& uid, const QString& name) const;
    void setCollection(const QString& module, const QString& uid, const QString& name, const Json& list);
    // The element of the list whose `key` is the id (given as a number or
    // as decimal text); -1 when there is none.
    static int indexById(const Json& list, qint64 id, const char* key = "id");
    // Orders the list by the ids of `order` (numbers or texts); elements
    // not named keep their order after the named ones.
    static Json reordered(const Json& list, const Json& order, const char* key = "id");
    // Stores the record in the user's collection: one with a known id
    // (under idKey) replaces the stored one; a new one keeps the id the
    // client gave it, or, without one (missing, empty or not above 0), gets a
    // new id (a number, or its decimal text when textId). "userid" is set to
    // the user. Gives the stored record.
    Json upsertRecord(const QString& module, const QString& uid, const QString& name, Json record,
                      const char* idKey = "id", bool textId = false);
    // Removes the record of the id (a number or a text id); false when the
    // collection holds none.
    bool removeRecord(const QString& module, const QString& uid, const QString& name, const QString& id,
                      const char* idKey = "id");
    // The record of the id, or null.
    Json findRecord(const QString& module, const QString& uid, const QString& name, const QString& id,
                    const char* idKey = "id") const;
    // An id given as a JSON integer or as decimal text.
    static std::optional<qint64> readJsonId(const Json& value);

    ServerState& _state;

private:
    struct Row {
        QString path;
        QStringList required;
        QStringList optional;
    };
    std::vector<Row> _endpoints;
};
