#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

// The tag module ("tag/..."): tags and tag groups. Make one per call.
class TagAPI {
public:
    // "tag/list": every tag group with its tags changed since
    // lastRefreshTime (milliseconds; 0 for all); the data is a
    // QList<TagGroup>.
    QCoro::Task<APIResult> listAll(const QString& userId, qint64 lastRefreshTime = 0, bool silent = false);
    // "tag/submittag": tagId set when editing; the data is the Tag.
    QCoro::Task<APIResult> submitTag(const QString& userId, const std::optional<QString>& groupId,
                                     const std::optional<QString>& tagId, const QString& name,
                                     const std::optional<QString>& color);
    // "tag/archivetag": the data is the changed Tag.
    QCoro::Task<APIResult> archiveTag(const QString& userId, const QString& tagId);
    QCoro::Task<APIResult> deleteTag(const QString& userId, const QString& tagId);
    // "tag/submitgroup": groupId set when editing; the data is the TagGroup.
    QCoro::Task<APIResult> submitGroup(const QString& userId, const std::optional<QString>& groupId,
                                       const QString& name);
    QCoro::Task<APIResult> deleteGroup(const QString& userId, const QString& groupId);
    QCoro::Task<APIResult> reOrderGroups(const QString& userId, const QStringList& groupIds);
    QCoro::Task<APIResult> reOrderTags(const QString& userId, const QStringList& tagIds);
};
