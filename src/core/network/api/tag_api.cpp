/*
 * Posts the requests for tags and tag groups: one list call returns the groups, and the others
 * submit, archive, delete or reorder. A private helper sets the path and the user id. Two more
 * treat a missing text and an empty one alike, giving none for a data id and a JSON null inside a
 * JSON value.
 */
#include "core/network/api/tag_api.h"

#include <nlohmann/json.hpp>

#include "bean/tag.h"
#include "bean/tag_group.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/empty_parser.h"

namespace {

CommonRequest tagRequest(const char* action, const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("tag"), QString::fromLatin1(action)).userId(userId);
    return request;
}

// A text id that is set and not empty, else none.
std::optional<QString> tagIdGiven(const std::optional<QString>& id) {
    return id && !id->isEmpty() ? id : std::nullopt;
}

// A default-built JSON value is null, so a key given this result stays in the object even when
// there is no text.
nlohmann::ordered_json tagTextOrNull(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json();
}

}  // namespace

QCoro::Task<APIResult> TagAPI::listAll(const QString& userId, qint64 lastRefreshTime, bool silent) {
    CommonRequest request = tagRequest("list", userId);
    request.param(QStringLiteral("status"), -1).param(QStringLiteral("lasttime"), lastRefreshTime);
    // Has to be set before postWith, which posts the request.
    request.silent = silent;
    return api_support::postWith<TagGroupListParser>(request);
}

QCoro::Task<APIResult> TagAPI::submitTag(const QString& userId, const std::optional<QString>& groupId,
                                         const std::optional<QString>& tagId, const QString& name,
                                         const std::optional<QString>& color) {
    // With no group, the name "Food" and an empty color this becomes
    // {"groupid":null,"name":"Food","color":null}; the ordered type keeps the keys in the order
    // they are set.
    nlohmann::ordered_json v;
    v["groupid"] = tagTextOrNull(groupId);
    v["name"] = name.toStdString();
    v["color"] = tagTextOrNull(color);
    CommonRequest request = tagRequest("submittag", userId);
    // The tag's own id travels as the data id, apart from the JSON that holds its group.
    request.dataId(tagIdGiven(tagId)).value(api_support::jsonText(v));
    return api_support::postWith<TagParser>(request);
}

QCoro::Task<APIResult> TagAPI::archiveTag(const QString& userId, const QString& tagId) {
    CommonRequest request = tagRequest("archivetag", userId);
    // The id goes in as given, without tagIdGiven, so the caller has to supply a real one.
    request.dataId(tagId);
    return api_support::postWith<TagParser>(request);
}

QCoro::Task<APIResult> TagAPI::deleteTag(const QString& userId, const QString& tagId) {
    CommonRequest request = tagRequest("deletetag", userId);
    request.dataId(tagId);
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> TagAPI::submitGroup(const QString& userId, const std::optional<QString>& groupId,
                                           const QString& name) {
    CommonRequest request = tagRequest("submitgroup", userId);
    // The name is the only field of a group sent here, so it goes as plain text and not as JSON.
    request.dataId(tagIdGiven(groupId)).value(name);
    return api_support::postWith<TagGroupParser>(request);
}

QCoro::Task<APIResult> TagAPI::deleteGroup(const QString& userId, const QString& groupId) {
    CommonRequest request = tagRequest("deletegroup", userId);
    request.dataId(groupId);
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> TagAPI::reOrderGroups(const QString& userId, const QStringList& groupIds) {
    CommonRequest request = tagRequest("reordergroup", userId);
    request.value(api_support::idListText(groupIds));
    return api_support::postWith<EmptyParser>(request);
}

// Only the tag ids are sent, without the group they belong to.
QCoro::Task<APIResult> TagAPI::reOrderTags(const QString& userId, const QStringList& tagIds) {
    CommonRequest request = tagRequest("reordertag", userId);
    request.value(api_support::idListText(tagIds));
    return api_support::postWith<EmptyParser>(request);
}
