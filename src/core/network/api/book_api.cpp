/*
 * Builds and posts the requests for books, their members and invitations, along with the related
 * calls in the "data" and "settings" modules. Methods under "book" that act for a user start from
 * bookRequest, while the others set their path by hand. Each then adds its fields and posts
 * through postWith with the parser for its reply. Which field carries the book's id differs
 * between endpoints, so a new method cannot simply copy its neighbour.
 */
#include "core/network/api/book_api.h"

#include <nlohmann/json.hpp>

#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/common_request.h"
#include "core/network/parser/book_member_list_parser.h"
#include "core/network/parser/book_parser.h"
#include "core/network/parser/book_type_list_parser.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/string_list_parser.h"
#include "core/network/parser/string_value_parser.h"

namespace {

// Always sets the user id, which is why typeList, a call without a user, does not use it.
CommonRequest bookRequest(const char* action, const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("book"), QString::fromLatin1(action)).userId(userId);
    return request;
}

}  // namespace

QCoro::Task<APIResult> BookAPI::list(const QString& userId, int visibility, bool silent) {
    CommonRequest request = bookRequest("list", userId);
    request.type(visibility);
    // Has to be set before postWith, since the request is posted there.
    request.silent = silent;
    return api_support::postWith<BookListParser>(request);
}

// Creating and editing share this call; a "bookid" inside the JSON makes it an edit, and no
// separate id field is added.
QCoro::Task<APIResult> BookAPI::submit(const QString& userId, const nlohmann::ordered_json& book) {
    CommonRequest request = bookRequest("submit", userId);
    request.value(api_support::jsonText(book));
    return api_support::postWith<BookParser>(request);
}

QCoro::Task<APIResult> BookAPI::saveConfig(const QString& userId, qint64 bookId, const nlohmann::ordered_json& config) {
    CommonRequest request = bookRequest("config", userId);
    // The book's id goes in through dataId here, not bookId, because the value field is taken by
    // the configuration.
    request.dataId(bookId).value(api_support::jsonText(config));
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> BookAPI::copy(const QString& userId, qint64 bookId) {
    CommonRequest request = bookRequest("copy", userId);
    // The id of the book to copy is the value itself; neither bookId nor dataId is set.
    request.value(bookId);
    return api_support::postWith<BookParser>(request);
}

QCoro::Task<APIResult> BookAPI::remove(const QString& userId, qint64 bookId) {
    CommonRequest request = bookRequest("delete", userId);
    request.bookId(bookId);
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> BookAPI::changeVisible(const QString& userId, qint64 bookId, std::optional<int> visible) {
    CommonRequest request = bookRequest("visible", userId);
    request.bookId(bookId);
    // Tested for presence, not for truth: 0 is a real request to hide the book and must be sent,
    // while no value asks for a toggle.
    if (visible) request.value(*visible);
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> BookAPI::reorder(const QString& userId, const QList<qint64>& bookIds) {
    CommonRequest request = bookRequest("reorder", userId);
    request.value(api_support::idListText(bookIds));
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> BookAPI::members(const QString& userId, qint64 bookId) {
    CommonRequest request = bookRequest("members", userId);
    request.bookId(bookId);
    return api_support::postWith<BookMemberListParser>(request);
}

// Serves both for removing someone else and for leaving: userId is the one who asks, memberUserId
// the one who goes.
QCoro::Task<APIResult> BookAPI::removeMember(const QString& userId, qint64 bookId, const QString& memberUserId) {
    CommonRequest request = bookRequest("quit", userId);
    request.bookId(bookId).value(memberUserId);
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> BookAPI::getInviteCode(const QString& userId, qint64 bookId) {
    CommonRequest request = bookRequest("invitecode", userId);
    request.bookId(bookId);
    return api_support::postWith<StringValueParser>(request);
}

// Looks the book up without joining it; joinBookByCode takes the same code and posts to the
// endpoint that joins.
QCoro::Task<APIResult> BookAPI::getBookInfoByCode(const QString& userId, const QString& code) {
    CommonRequest request = bookRequest("infobycode", userId);
    request.value(code);
    return api_support::postWith<BookParser>(request);
}

QCoro::Task<APIResult> BookAPI::joinBookByCode(const QString& userId, const QString& code) {
    CommonRequest request = bookRequest("addbycode", userId);
    request.value(code);
    return api_support::postWith<BookParser>(request);
}

QCoro::Task<APIResult> BookAPI::typeList() {
    CommonRequest request;
    // The path has a capital L, unlike the asset module's "typelist"; keep the spelling.
    request.path(QStringLiteral("book"), QStringLiteral("typeList"));
    return api_support::postWith<BookTypeListParser>(request);
}

QCoro::Task<APIResult> BookAPI::coverList() {
    CommonRequest request;
    request.path(QStringLiteral("settings"), QStringLiteral("headimages"));
    return api_support::postWith<StringListParser>(request);
}

// Both bounds are passed on unchecked and in seconds, so a caller holding milliseconds has to
// convert them first.
QCoro::Task<APIResult> BookAPI::clearBook(const QString& userId, qint64 bookId, qint64 start, qint64 end) {
    CommonRequest request;
    request.path(QStringLiteral("data"), QStringLiteral("clearbook"))
        .userId(userId)
        .bookId(bookId)
        .param(QStringLiteral("start"), start)
        .param(QStringLiteral("end"), end);
    return api_support::postWith<EmptyParser>(request);
}

// The direction rests on the two id fields: bookId is the book that is emptied, dataId the one
// that receives the bills. Swapping them would move the bills the other way.
QCoro::Task<APIResult> BookAPI::migrateBook(const QString& userId, qint64 sourceBookId, qint64 targetBookId) {
    CommonRequest request;
    request.path(QStringLiteral("data"), QStringLiteral("mergebook"))
        .userId(userId)
        .bookId(sourceBookId)
        .dataId(targetBookId);
    request.silent = true;
    return api_support::postWith<EmptyParser>(request);
}
