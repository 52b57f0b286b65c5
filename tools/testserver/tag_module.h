#pragma once

#include "endpoint_module.h"

// The tag module: the user's tag groups, each with its tags, kept as the
// list "tag/list" (served by the sync module) answers. Tags without a group
// sit in a group whose id is the empty text, kept last and only while it
// holds a tag.
//   tag/submittag    "uid", "v" {"groupid", "name", "color"}, optional "did"
//                    (editing) -> the tag
//   tag/archivetag   "uid", "did" -> the tag, archived (status 2)
//   tag/deletetag    "uid", "did"
//   tag/submitgroup  "uid", "v" name, optional "did" (editing) -> the group
//   tag/deletegroup  "uid", "did": its tags become ungrouped
//   tag/reordergroup, tag/reordertag  "uid", "v" ids in order
class TagModule final : public EndpointModule {
public:
    explicit TagModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    Json groups(const QString& uid) const;
    void saveGroups(const QString& uid, Json list);
};
