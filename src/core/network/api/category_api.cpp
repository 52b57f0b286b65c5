/*
 * Builds and posts the requests that read the category tree and its icons and those that change
 * them. Each method starts from a helper that sets only the path, chains on its own fields and
 * passes the request to postWith with the parser for the expected reply. A second helper turns ids
 * that stand for no category into none, so callers can pass plain numbers.
 */
#include "core/network/api/category_api.h"

#include <nlohmann/json.hpp>

#include "bean/category.h"
#include "bean/category_icon.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/category_parser.h"
#include "core/network/parser/delete_category_check_result_parser.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/int_value_parser.h"

namespace {

// Leaves the user id to the caller, because iconList sends none.
CommonRequest categoryRequest(const char* action) {
    CommonRequest request;
    request.path(QStringLiteral("category"), QString::fromLatin1(action));
    return request;
}

// Keeps an id only when it is above 0: 12 stays 12, while 0 and -1 both become none.
std::optional<qint64> categoryIdAboveZero(qint64 id) { return id > 0 ? std::optional<qint64>(id) : std::nullopt; }

}  // namespace

QCoro::Task<APIResult> CategoryAPI::list(const QString& userId, qint64 bookId, int type) {
    CommonRequest request = categoryRequest("listv2");
    request.userId(userId).bookId(bookId);
    // Compared with -1 and not tested for being above 0, because type 0 is a real type and must
    // still be set.
    if (type != -1) request.type(type);
    return api_support::postWith<CateListParser>(request);
}

QCoro::Task<APIResult> CategoryAPI::iconList() {
    CommonRequest request = categoryRequest("iconlist");
    return api_support::postWith<CateIconListParser>(request);
}

QCoro::Task<APIResult> CategoryAPI::submit(const QString& userId, std::optional<qint64> bookId, qint64 parentId,
                                           qint64 categoryId, const QString& name, const QString& icon, int type) {
    CommonRequest request = categoryRequest("submitv2");
    // An empty icon is passed as none, not as an empty text. With categoryId 7 and parentId 0 the
    // data id is 7 and the parent is none, which edits category 7.
    request.userId(userId)
        .value(name)
        .type(type)
        .param(QStringLiteral("icon"), icon.isEmpty() ? std::nullopt : std::optional<QString>(icon))
        .bookId(bookId)
        .dataId(categoryIdAboveZero(categoryId))
        .param(QStringLiteral("parentid"), categoryIdAboveZero(parentId));
    return api_support::postWith<CategoryParser>(request);
}

QCoro::Task<APIResult> CategoryAPI::submitMultiple(const QString& userId, std::optional<qint64> bookId,
                                                   qint64 parentId, const QList<CategoryIcon>& icons, int type) {
    // Made an array from the start, because a default JSON value is null: with no icons, or with
    // groups only, the value is still an empty array.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CategoryIcon& icon : icons)
        if (!icon.isGroup()) list.push_back(icon.toJson());
    CommonRequest request = categoryRequest("submitmultiple");
    request.userId(userId)
        .value(api_support::jsonText(list))
        .type(type)
        .bookId(bookId)
        .param(QStringLiteral("parentid"), categoryIdAboveZero(parentId));
    return api_support::postWith<CateListParser>(request);
}

QCoro::Task<APIResult> CategoryAPI::deleteCheck(const QString& userId, qint64 categoryId) {
    CommonRequest request = categoryRequest("deletecheckv2");
    request.userId(userId).dataId(categoryId);
    return api_support::postWith<DeleteCategoryCheckResultParser>(request);
}

QCoro::Task<APIResult> CategoryAPI::remove(const QString& userId, qint64 categoryId, qint64 newCategoryId) {
    CommonRequest request = categoryRequest("deletev2");
    // With newCategoryId 0 or below the parameter is none, so no category is named to take over
    // the bills.
    request.userId(userId).dataId(categoryId).param(QStringLiteral("newcateid"), categoryIdAboveZero(newCategoryId));
    return api_support::postWith<IntValueParser>(request);
}

QCoro::Task<APIResult> CategoryAPI::moveSubCategory(const QString& userId, qint64 categoryId, qint64 parentId) {
    CommonRequest request = categoryRequest("movesubcate");
    // The parent id goes in as given, without the mapping to none that changeLevel applies.
    request.userId(userId).dataId(categoryId).param(QStringLiteral("parentid"), parentId);
    return api_support::postWith<CategoryParser>(request);
}

QCoro::Task<APIResult> CategoryAPI::changeLevel(const QString& userId, qint64 categoryId, qint64 parentId) {
    CommonRequest request = categoryRequest("changelevel");
    request.userId(userId).dataId(categoryId).param(QStringLiteral("parentid"), categoryIdAboveZero(parentId));
    return api_support::postWith<CategoryParser>(request);
}

// The text is passed on unchanged and unchecked, so the caller must already have turned the ids
// into JSON.
QCoro::Task<APIResult> CategoryAPI::reorder(const QString& userId, const QString& idsJson) {
    CommonRequest request = categoryRequest("reorder2");
    request.userId(userId).value(idsJson);
    return api_support::postWith<EmptyParser>(request);
}
