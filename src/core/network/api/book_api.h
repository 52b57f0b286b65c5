#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

// The book module ("book/...", with "data/..." for clearing and merging
// books and "settings/headimages" for the covers): books, their members and
// invitations. Make one per call.
class BookAPI {
public:
    // Visibility of list.
    static constexpr int kAllBooks = -1;
    static constexpr int kHiddenBooks = 0;
    static constexpr int kShownBooks = 1;

    // "book/list": the data is a QList<Book>.
    QCoro::Task<APIResult> list(const QString& userId, int visibility, bool silent = false);
    // "book/submit": book holds "name", "cover", and when set "type",
    // "bookid" (editing) and "range"; the data is the Book or none.
    QCoro::Task<APIResult> submit(const QString& userId, const nlohmann::ordered_json& book);
    // "book/config": config is {"range": the new range}.
    QCoro::Task<APIResult> saveConfig(const QString& userId, qint64 bookId, const nlohmann::ordered_json& config);
    // "book/copy": the data is the new Book.
    QCoro::Task<APIResult> copy(const QString& userId, qint64 bookId);
    // "book/delete".
    QCoro::Task<APIResult> remove(const QString& userId, qint64 bookId);
    // "book/visible": "v" the wanted state (1 shown, 0 hidden); without one
    // the server toggles shown and hidden.
    QCoro::Task<APIResult> changeVisible(const QString& userId, qint64 bookId, std::optional<int> visible = std::nullopt);
    QCoro::Task<APIResult> reorder(const QString& userId, const QList<qint64>& bookIds);
    // "book/members": the data is a QList<BookMember>.
    QCoro::Task<APIResult> members(const QString& userId, qint64 bookId);
    // "book/quit": memberUserId is the caller's own id to leave the book.
    QCoro::Task<APIResult> removeMember(const QString& userId, qint64 bookId, const QString& memberUserId);
    // "book/invitecode": the data is the code.
    QCoro::Task<APIResult> getInviteCode(const QString& userId, qint64 bookId);
    // "book/infobycode" and "book/addbycode": the data is the Book or none.
    QCoro::Task<APIResult> getBookInfoByCode(const QString& userId, const QString& code);
    QCoro::Task<APIResult> joinBookByCode(const QString& userId, const QString& code);
    // "book/typeList": the data is a QList<BookType>.
    QCoro::Task<APIResult> typeList();
    // "settings/headimages": the data is a QStringList of cover images.
    QCoro::Task<APIResult> coverList();
    // "data/clearbook": removes the book's bills from start to end (seconds).
    QCoro::Task<APIResult> clearBook(const QString& userId, qint64 bookId, qint64 start, qint64 end);
    // "data/mergebook": moves the bills of sourceBookId to targetBookId; silent.
    QCoro::Task<APIResult> migrateBook(const QString& userId, qint64 sourceBookId, qint64 targetBookId);
};
