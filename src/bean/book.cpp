/*
 * Turns a ledger into JSON and back, and settles which name, cover and rights go with it. A read
 * either yields a whole book, yields none for null, or throws, so a caller does not see one half
 * filled. Ownership questions ask the login session at the moment of the call, and a stored cover
 * goes through coverAddress before it is shown or tested for being plain.
 */
#include "bean/book.h"

#include <QRegularExpression>

#include "bean/json_utils.h"
#include "core/config/api_configs.h"
#include "core/server_host_config.h"
#include "generated/l10n/s.h"
#include "utils/login_session.h"

using namespace json_utils;

namespace {

const QString kCoverStyle = QStringLiteral("!headerimages2");

}  // namespace

Book::Book(qint64 bookId, const QString& userid) : bookId(bookId), userid(userid) {}

std::optional<Book> Book::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "book");
    std::optional<QList<BookMember>> members;
    if (has(map, "members")) {
        const Json& list = member(map, "members");
        // Set before the null check, so a null list gives an empty member list, while without the
        // key members stays none.
        members.emplace();
        if (!list.is_null()) {
            if (!list.is_array()) throw JsonReadError(QStringLiteral("members"), QStringLiteral("expected a list"));
            for (const Json& item : list) {
                if (std::optional<BookMember> m = BookMember::fromJson(item)) members->append(std::move(*m));
            }
        }
    }
    // The configuration is text inside the map, so it is parsed on its own before BookConfig reads
    // it.
    const std::optional<Json> configMap = string_to_map(member(map, "config"));
    Book b(requireInt(map, "bookid"), requireText(map, "userid"));
    b.config = configMap ? BookConfig::fromJson(*configMap) : std::nullopt;
    b.members = std::move(members);
    b.name = optText(map, "name");
    b.cover = optText(map, "cover");
    b.typeName = optText(map, "typename");
    b.memberId = optText(map, "memberid");
    b.sort = optInt32(map, "sort");
    b.type = optInt32(map, "type");
    b.createtimeInSec = intOr(map, "createtime", 0);
    // A map without these two keys reads as a shown book with one member.
    b.visible = int32Or(map, "visible", 1);
    b.membercount = int32Or(map, "membercount", 1);
    return b;
}

Json Book::toJson() const {
    Json j = Json::object();
    j["bookid"] = bookId;
    j["userid"] = fromQString(userid);
    j["name"] = nullable(name);
    j["cover"] = nullable(cover);
    j["createtime"] = createtimeInSec;
    j["sort"] = nullable(sort);
    j["type"] = nullable(type);
    j["visible"] = visible;
    j["membercount"] = membercount;
    j["typename"] = nullable(typeName);
    j["memberid"] = nullable(memberId);
    // Without a configuration, or with one whose range is empty, this is a JSON null and dump()
    // writes the text "null"; the value stored under "config" is therefore text in either case.
    const Json configMap = config ? config->toJson() : Json();
    j["config"] = configMap.dump();
    return j;
}

QString Book::toString() const {
    return QStringLiteral("bookid=%1; name=%2; config=%3; cover=%4")
        .arg(QString::number(bookId), textOrNull(name), textOrNull(config ? config->range : std::nullopt),
             textOrNull(cover));
}

// Looks at memberId, the one member the book was listed for, and not at the members list.
bool Book::canUser(const QString& userId) const { return isBookOwner(userId) || (memberId && *memberId == userId); }

bool Book::isBookOwner(const QString& userId) const { return userid == userId; }

bool Book::isOwner() const { return isBookOwner(LoginSession::current().loginUserId()); }

bool Book::isMember() const {
    const QString me = LoginSession::current().loginUserId();
    // An owner who is also named in memberId counts as owner only.
    return !isBookOwner(me) && memberId && *memberId == me;
}

namespace {
// shownName compares stored names with this text. If it changed, default books that already carry
// the old text would show it as it is instead of the catalog's name.
const QString& bookFixedDefaultName() {
    static const QString name = QStringLiteral("初始账本");
    return name;
}
}  // namespace

QString Book::shownName() const {
    // A default book with a name of its own keeps it; only the missing, empty or fixed name is
    // replaced.
    if (bookId == kDefaultBookId && (!name || name->isEmpty() || *name == bookFixedDefaultName()))
        return S::current().book_default_name();
    return name.value_or(QString());
}

Book Book::newDefaultBook(bool localized) {
    Book b(kDefaultBookId, LoginSession::current().loginUserId());
    b.visible = 1;
    b.membercount = 1;
    b.cover = DEFAULT_COVER();
    if (localized) {
        b.name = S::current().book_default_name();
        b.typeName = S::current().book_type_richang();
    } else {
        b.name = bookFixedDefaultName();
    }
    return b;
}

const QString& Book::DEFAULT_COVER() {
    // Worked out at the first call and kept, so a later change of the resource host does not reach
    // it.
    static const QString cover = ServerHostConfig::getResUrl(QStringLiteral("headerimages2/book_default.jpg") + kCoverStyle);
    return cover;
}

const QString& Book::CUSTOM_COVER_BG() {
    static const QString background = ServerHostConfig::getResUrl(QStringLiteral("custom_book_cover.jpg") + kCoverStyle);
    return background;
}

// An empty cover is caught here because coverAddress would hand it back empty.
QString Book::getCover() const { return cover && !cover->isEmpty() ? coverAddress(*cover) : DEFAULT_COVER(); }

QString Book::coverAddress(const QString& cover) {
    if (cover.isEmpty() || cover == QLatin1String("-") || cover == QLatin1String("--")) return cover;
    if (cover.contains(QLatin1String("://"))) return cover;
    // Only a plain file name: nothing that climbs or names another folder
    // of the host.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*(![A-Za-z0-9_]+)?$"));
    // The pattern allows dots, so "a..b.jpg" matches it and needs the second test.
    // "red.jpg!headimages" becomes a host address, while "covers/red.jpg" fails at the slash and
    // comes back unchanged.
    if (!name.match(cover).hasMatch() || cover.contains(QLatin1String(".."))) return cover;
    return ServerHostConfig::getResUrl(cover);
}

bool Book::isPureCover() const {
    // A book without a cover gets the default photo here and so is not plain; the dashes come
    // through getCover unchanged.
    const QString c = getCover();
    return c == QLatin1String("--") || c == QLatin1String("-");
}

QString Book::buildCoverImageUrl(const QString& imageName) {
    return ApiConfigs::getCoverImageHost() + imageName + QStringLiteral("!headimages");
}

double Book::getBookRatio(bool landscape, int columns) {
    if (columns != 1) return 2;
    // Height is width divided by this value: a single card 347 wide is 140 high in portrait and
    // 86.75 in landscape.
    return landscape ? 4 : 347.0 / 140.0;
}

// A declared destructor or copy keeps the compiler from adding moves by itself, so the moves are
// spelled out too.
Book::Book(const Book&) = default;
Book::Book(Book&&) noexcept = default;
Book& Book::operator=(const Book&) = default;
Book& Book::operator=(Book&&) noexcept = default;
Book::~Book() = default;
