#pragma once

#include <functional>
#include <optional>

#include "endpoint_module.h"

// The tag module: the user's tag groups, each with its tags, kept as the
// list "tag/list" (served by the sync module) answers. Tags without a group
// sit in a group whose id is the empty text, kept last and only while it
// holds a tag.
//   tag/submittag    "uid", "v" {"groupid", "name", "color"}, optional "did"
//                    (editing) -> the tag
//   tag/archivetag   "uid", "did" -> the tag, archived (status 2), or back
//                    to normal (status 1) when it was archived
//   tag/deletetag    "uid", "did"
//   tag/submitgroup  "uid", "v" name, optional "did" (editing) -> the group
//   tag/deletegroup  "uid", "did": its tags become ungrouped
//   tag/reordergroup, tag/reordertag  "uid", "v" ids in order
// Every change notes the server's time (ms) as the user's last tag change;
// "tag/list" answers the complete list only to a client whose "lasttime"
// is not after it, and an empty list ("nothing changed") otherwise.
class TagModule final : public EndpointModule {
public:
    TagModule(ServerState& state, std::function<qint64()> clock);

    // The user's last tag change in ms; none before the first.
    static std::optional<qint64> lastChange(const ServerState& state, const QString& uid);
    static void markChanged(ServerState& state, const QString& uid, qint64 ms);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    Json groups(const QString& uid) const;
    void saveGroups(const QString& uid, Json list);

    std::function<qint64()> _clock;
};
