#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/book_config.h"
#include "bean/book_member.h"
#include "bean/i_bean.h"

// A book (ledger): every bill belongs to one. The id -1 is the local default
// book. The JSON map is both the server form and the row of "user_book2";
// the configuration travels as JSON text in both, the members only arrive
// from the server and are never written.
class Book : public IBean {
public:
    static constexpr qint64 kDefaultBookId = -1;

    qint64 bookId = kDefaultBookId;
    QString userid;  // the owner
    std::optional<QString> name;
    std::optional<QString> cover;  // image address, or "-" / "--" for a plain cover
    qint64 createtimeInSec = 0;
    std::optional<int> sort = 0;
    std::optional<int> type;
    int visible = 1;  // 1 shown in the book lists
    int membercount = 1;
    std::optional<QString> typeName;
    // The member for whom the server listed the book (shared books).
    std::optional<QString> memberId;
    std::optional<BookConfig> config;
    std::optional<QList<BookMember>> members;

    Book(qint64 bookId, const QString& userid);
    // Copying, moving and destroying a book go through every member; they
    // are compiled once, in book.cpp, not in every file that copies one.
    Book(const Book&);
    Book(Book&&) noexcept;
    Book& operator=(const Book&);
    Book& operator=(Book&&) noexcept;
    ~Book() override;

    // None for null; throws json_utils::JsonReadError when "bookid" or
    // "userid" is missing, a value has the wrong kind or the configuration
    // is broken. Members that read as none are skipped.
    static std::optional<Book> fromJson(const nlohmann::ordered_json& map);
    // bookid, userid, name, cover, createtime, sort, type, visible,
    // membercount, typename, memberid, config (JSON text, "null" for none).
    nlohmann::ordered_json toJson() const override;
    QString toString() const;

    bool isVisible() const { return visible == 1; }
    // The user owns the book or is its member.
    bool canUser(const QString& userId) const;
    bool isBookOwner(const QString& userId) const;
    // The logged-in user owns the book; is its member without owning it.
    bool isOwner() const;
    bool isMember() const;

    // The local default book of the logged-in user (owner empty while nobody
    // is). With `localized`, its name and type name come from the catalog;
    // without (start-up, before any screen), the name is the fixed "初始账本".
    static Book newDefaultBook(bool localized = false);
    // The name to show: the catalog's default book name for the default book
    // while it has none or still carries the fixed start-up name; the empty
    // text for another book without a name.
    QString shownName() const;

    // The default cover photo and the custom-cover background, on the
    // resource host; made on first use.
    static const QString& DEFAULT_COVER();
    static const QString& CUSTOM_COVER_BG();
    QString getCover() const;
    // A cover text as an address to show: a bare picture name (the local
    // server lists its covers so, as its port changes from run to run) is a
    // picture on the resource host; "-", "--" and full addresses stay.
    static QString coverAddress(const QString& cover);
    // The cover is plain ("-" or "--"): a grey card without image.
    bool isPureCover() const;
    // A public cover image by name.
    static QString buildCoverImageUrl(const QString& imageName);
    // Width to height of a book card in a grid: 2, except for one column:
    // 4 in landscape and 347 / 140 otherwise.
    static double getBookRatio(bool landscape, int columns);
};
