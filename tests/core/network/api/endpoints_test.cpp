// Every endpoint of the API classes against zelto-server: the path, the form
// fields in the order they are sent, selected values, the parser, the
// silent flag, the time-out and the error handler, and that the server has
// a module that accepts the request's required fields.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <qcoro/qcorotask.h>
#include <typeindex>
#include <vector>

#include "bean/asset.h"
#include "bean/asset_delete_check.h"
#include "bean/asset_diff_params.h"
#include "bean/asset_snapshot.h"
#include "bean/asset_type_wrapper.h"
#include "bean/bank.h"
#include "bean/bill.h"
#include "bean/card.h"
#include "bean/category.h"
#include "bean/category_icon.h"
#include "bean/currency.h"
#include "bean/deposit_rule.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/sort_filter.h"
#include "bean/import_pack.h"
#include "bean/import_platform.h"
#include "bean/installment.h"
#include "bean/repeat_task.h"
#include "bean/saving_plan.h"
#include "bean/tag.h"
#include "bean/tag_group.h"
#include "bean/user_budget.h"
#include "core/functions/functions.h"
#include "core/functions/toast_sink.h"
#include "core/host_test_support.h"
#include "core/network/abs_request.h"
#include "core/network/api/account_api.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/asset_line_api.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/bill_api.h"
#include "core/network/api/book_api.h"
#include "core/network/api/budget_api.h"
#include "core/network/api/card_api.h"
#include "core/network/api/category_api.h"
#include "core/network/api/client_api.h"
#include "core/network/api/common_api.h"
#include "core/network/api/currency_api.h"
#include "core/network/api/import_api.h"
#include "core/network/api/installment_api.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/api/saving_plan_api.h"
#include "core/network/api/tag_api.h"
#include "core/network/api/user_api.h"
#include "core/network/parser/baoxiao_result.h"
#include "core/network/parser/bill_list_parser.h"
#include "core/network/parser/book_member_list_parser.h"
#include "core/network/parser/book_parser.h"
#include "core/network/parser/book_type_list_parser.h"
#include "core/network/parser/category_parser.h"
#include "core/network/parser/delete_category_check_result_parser.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/home_activity_parser.h"
#include "core/network/parser/import_result.h"
#include "core/network/parser/installment_submit_bean.h"
#include "core/network/parser/int_list_parser.h"
#include "core/network/parser/int_value_parser.h"
#include "core/network/parser/login_data_parser.h"
#include "core/network/parser/login_record_list_parser.h"
#include "core/network/parser/repeat_task_submit_bean.h"
#include "core/network/parser/saving_plan_deposit_result.h"
#include "core/network/parser/string_list_parser.h"
#include "core/network/parser/string_value_parser.h"
#include "core/network/parser/submit_asset_wrapper.h"
#include "core/network/parser/sync_result_parser.h"
#include "core/network/parser/user_parser.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "support/test_home.h"
#include "support/test_server.h"
#include "utils/device_utils.h"
#include "utils/login_session.h"

namespace {

using json = nlohmann::ordered_json;

// At namespace scope, so the lambdas of the tables use it without capturing it. EndpointSession
// reports the same id as the logged-in user, so a uid handed to a call and the session's own id
// agree.
const QString kUid = QStringLiteral("777000111");

// A fixed login for the code under test: logged in whatever happens, so no row depends on an
// earlier login, nor does the account/logout row end the session for the rows behind it.
class EndpointSession : public LoginSession {
public:
    bool isLoggedIn() const override { return true; }
    QString loginUserId() const override { return kUid; }
};

// What the frame was handed.
struct SentRequest {
    // The members are copies taken while the observer runs, so a record stays valid after its
    // request object is gone.
    QString path;
    // A sequence of name and value pairs, not a map: the order of sending is part of what the
    // tests compare.
    AbsRequest::Fields fields;
    AbsRequest::Fields headers;
    // The dynamic type of the request's parser, empty when the request has none. std::type_index
    // has no default constructor, so the optional is also what lets a SentRequest be created
    // before it is filled.
    std::optional<std::type_index> parser;
    // Stays empty without a parser. The table test compares an absent key as an empty string, so
    // the two count as equal.
    std::optional<QString> dataKey;
    bool silent = false;
    bool hasErrorHandler = false;
    // Taken from the observer's second argument, not from the request. No value means that the
    // call named no time-out.
    std::optional<int> timeOut;

    // Returns the first match if a name occurs twice, and a null string if it is absent. As a null
    // string converts to "", an expected value of "" can't show that the field was sent. The key
    // list does that: client/init expects uid to be "" and also names uid in "uid v newinstall
    // fr".
    QString field(const char* key) const {
        for (const auto& [name, value] : fields)
            if (name == QLatin1String(key)) return value;
        return QString();
    }
    // Joins the names with single spaces, so one comparison covers presence, order and repetition:
    // the fields v, pwd and fr give "v pwd fr", and a dropped, swapped or doubled field gives
    // another string.
    QString keys() const {
        QStringList out;
        for (const auto& field : fields) out.append(field.first);
        return out.join(QLatin1Char(' '));
    }
};

// Runs the API classes against the test server while an observer copies each outgoing request into
// _sent. A test can therefore check both sides of one call: what was sent, from _sent, and what
// the server made of it, from the APIResult or the server's own request list.
class EndpointTest : public ServerHostTest {
protected:

    void SetUp() override {
        ServerHostTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the next line would use _server although its start may have failed.
        if (HasFatalFailure()) return;
        // The address is known only once the base SetUp has run, and it must be in place before a
        // test sends its first request.
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        // The session and the toast sink are installed as pointers to members of the fixture, so
        // TearDown has to take them out before the fixture is destroyed.
        LoginSession::install(&_session);
        ToastSink::install(&_toasts);
        // The lambda holds this and appends to _sent, so it may not stay installed longer than the
        // fixture lives. It only records: the request still goes to the server, which is why the
        // tests get an answer as well.
        AbsRequest::setSendObserver([this](const AbsRequest& request, std::optional<int> timeOut) {
            SentRequest sent;
            sent.path = request.getPath();
            sent.fields = request.params();
            sent.headers = request.headers();
            // A request may have no parser, as client/init and client/log show. Both parser fields
            // then stay empty, which the table test expects for kNoParser.
            if (request.parser) {
                // typeid on a reference to a polymorphic object gives the class of the object
                // itself, such as LoginDataParser. Applied to the pointer it would name the
                // pointer type, the same for all rows.
                const ReplyParser& parser = *request.parser;
                sent.parser = std::type_index(typeid(parser));
                sent.dataKey = request.parser->dataKey;
            }
            sent.silent = request.silent;
            // Only whether a handler is set is kept. What a handler does with a message is tested
            // separately, with the refused import.
            sent.hasErrorHandler = bool(request.errorHandler);
            sent.timeOut = timeOut;
            _sent.push_back(sent);
        });
    }
    void TearDown() override {
        // Comes first, so that nothing sent during the rest of the teardown is written into a
        // fixture that is being taken apart.
        AbsRequest::setSendObserver({});
        // Null removes the pointers to _toasts and _session before these members are destroyed.
        ToastSink::install(nullptr);
        LoginSession::install(nullptr);
        HostConfigTest::TearDown();
    }

    EndpointSession _session;
    RecordingToastSink _toasts;
    // In the order of sending. It grows with each request, so a test clears it before a call and
    // then expects exactly one entry.
    std::vector<SentRequest> _sent;
};


// One call and what its request must look like. Rows are filled by position and the members from
// values on have defaults, so a plain row stops after the parser. A row that needs a late member
// spells out those before it: account/bindaccount writes false, std::nullopt and false only to
// reach the data key "user".
struct EndpointRow {
    // Serves three times: as the expected path, as the label of a failure, and for the check that
    // no endpoint is listed twice.
    const char* path;
    // Wrapped in a function so that building a table sends nothing. The request is made when the
    // test calls it, after _sent was cleared, which ties the one recorded request to this row.
    std::function<QCoro::Task<APIResult>()> call;
    // The fields in the order they are sent ("fr", added by the frame, last).
    const char* keys;
    // Compared for the exact class. kNoParser stands for a request without a parser.
    std::type_index parser;
    // Only fields whose value says something beyond the key list. The expected side is a
    // std::string, not a literal, so that it can be put together at run time, as with the hashed
    // password of account/register.
    std::vector<std::pair<const char*, std::string>> values = {};
    bool silent = false;
    // Without a value the row expects that the call sets no time-out, not that the time-out is
    // zero.
    std::optional<int> timeOut = std::nullopt;
    bool handler = false;
    // Null is compared as an empty string and so stands for "no data key".
    const char* dataKey = nullptr;
};

// Names the class without creating a parser. A class derived from P has another type_index, so an
// endpoint that switches to a subclass fails its row.
template <typename P>
std::type_index parserOf() {
    return std::type_index(typeid(P));
}
// No object has the type void, so this marker can't be mistaken for the type of a real parser.
const std::type_index kNoParser = std::type_index(typeid(void));

std::vector<EndpointRow> accountUserClientCommonRows() {
    // Does nothing, as these rows only check that a handler reaches the request. active/home
    // expects one too although its call passes none, so homeActivity has to attach it itself.
    const auto onMsg = [](std::optional<QString>) {};
    // The lambdas capture it by value because they run after this function has returned. A
    // reference would dangle by then.
    const QString md5Secret = functions::md5_encode(QStringLiteral("secret"));
    // Unset arguments are not dropped everywhere: client/init sends an empty uid and a v of "-1",
    // and common/uploadtoken sends an empty location.
    return {
        {"account/login", [] { return AccountAPI().login(QStringLiteral("  a@b.c "), QStringLiteral("secret")); },
         "v pwd fr", parserOf<LoginDataParser>(), {{"v", "a@b.c"}, {"pwd", functions::md5_encode(QStringLiteral("secret")).toStdString()}}},
        {"account/loginwx", [] { return AccountAPI().loginByWX(QStringLiteral("code"), true); }, "wxcode webauth fr",
         parserOf<LoginDataParser>(), {{"webauth", "true"}}},
        {"account/register",
         [] {
             // The six arguments travel as one JSON text in the field v. The gender changes its
             // type on the way: the number 1 becomes the string "1". The comparison is on text, so
             // the order of the keys counts as well.
             return AccountAPI().registerAccount(QStringLiteral("Ann"), 1, QStringLiteral("secret"), QStringLiteral("123456"),
                                                 QStringLiteral("a@b.c"), QStringLiteral("av.png"));
         },
         "v fr", parserOf<LoginDataParser>(),
         {{"v", R"({"name":"Ann","gender":"1","pwd":")" + md5Secret.toStdString() +
                    R"(","code":"123456","account":"a@b.c","avatar":"av.png"})"}}},
        {"account/getverifycode", [] { return AccountAPI().getVerifyCode(QStringLiteral("a@b.c"), AccountAPI::kCodeRegister); },
         "v t fr", parserOf<StringValueParser>(), {{"t", "1"}}},
        {"account/setpwd", [md5Secret] { return AccountAPI().resetPassword(QStringLiteral("a@b.c"), md5Secret, QStringLiteral("1")); },
         "account code pwd fr", parserOf<EmptyParser>(), {{"pwd", md5Secret.toStdString()}}},
        {"account/bindaccount", [] { return AccountAPI().bindAccount(kUid, QStringLiteral("a@b.c"), QStringLiteral("1")); },
         "uid account code pwd fr", parserOf<UserParser>(), {{"pwd", "d41d8cd98f00b204e9800998ecf8427e"}}, false,
         std::nullopt, false, "user"},
        {"account/bindwx", [onMsg] { return AccountAPI().bindWX(kUid, QStringLiteral("c"), false, onMsg); },
         "uid wxcode webauth fr", parserOf<UserParser>(), {{"webauth", "false"}}, false, std::nullopt, true, "user"},
        {"account/bindapple",
         [onMsg] {
             // Only two of the four members are given, and in another order than they are sent.
             // The expected text has userIdentifier first and givenName last, with null for the
             // two absent ones, so the API builds its own object and doesn't forward this one.
             return AccountAPI().bindApple(kUid, json{{"givenName", "A"}, {"userIdentifier", "u"}}, onMsg);
         },
         "uid v fr", parserOf<UserParser>(),
         {{"v", R"({"userIdentifier":"u","authorizationCode":null,"identityToken":null,"givenName":"A"})"}}, false,
         std::nullopt, true, "user"},
        {"account/unbind", [] { return AccountAPI().unbind(kUid, 7); }, "uid pt fr", parserOf<UserParser>(),
         {{"pt", "7"}}, false, std::nullopt, false, "user"},
        {"account/logout", [] { return AccountAPI().logout(kUid); }, "uid fr", parserOf<EmptyParser>()},
        {"account/cancelaccount", [md5Secret] { return AccountAPI().deleteAccount(kUid, md5Secret); }, "uid pwd fr",
         parserOf<EmptyParser>()},
        {"account/cancelthirdaccount",
         [] { return AccountAPI().deleteThirdAccount(7, QString(), QStringLiteral("wxcode")); },
         "pt ptuid access_token webauth fr", parserOf<EmptyParser>(), {{"ptuid", ""}, {"webauth", "false"}}},
        {"account/loginrecords2", [] { return AccountAPI().getLoginRecords(kUid); }, "uid fr",
         parserOf<LoginRecordListParser>()},
        {"account/removelogin", [] { return AccountAPI().removeLoginRecord(kUid, 42, QStringLiteral("dev-1")); },
         "uid did v fr", parserOf<EmptyParser>(), {{"did", "42"}, {"v", "dev-1"}}},
        {"user/updateconfig", [] { return UserAPI().updateConfig(kUid, json{{"weekstart", "mon"}}); }, "uid v fr",
         parserOf<EmptyParser>(), {{"v", R"({"weekstart":"mon"})"}}},
        {"user/update", [] { return UserAPI().updateInfo(kUid, json{{"name", "Bo"}}); }, "uid v fr",
         parserOf<EmptyParser>()},
        {"client/init", [] { return ClientAPI().init(QString(), -1, true); }, "uid v newinstall fr", kNoParser,
         {{"uid", ""}, {"v", "-1"}, {"newinstall", "1"}}},
        {"client/log", [] { return ClientAPI().uploadLog(QStringLiteral("AppErrorLog"), QString(), json::object()); },
         "did uid fr", kNoParser, {{"did", "AppErrorLog"}}},
        {"active/home", [] { return ClientAPI().homeActivity(kUid); }, "uid fr", parserOf<HomeActivityParser>(), {},
         false, std::nullopt, true},
        {"common/uploadtoken", [] { return CommonAPI().getUploadToken(kUid, CommonAPI::kUploadImportFile); },
         "uid dt location fr", parserOf<StringValueParser>(), {{"dt", "3"}, {"location", ""}}},
    };
}

// Checks the short form of calls with optional arguments; OptionalFieldsAreSentOnlyWhenSet has the
// long form of several. For categories, list with -1 twice still sends bookid but no t,
// changeLevel to -1 leaves out parentid, and remove with successor 0 leaves out newcateid.
std::vector<EndpointRow> bookCategoryTagRows() {
    // Lists of ids go out as a JSON array in the caller's order: {3, 1} becomes "[3,1]", which is
    // the whole content of a reorder. data/mergebook and tag/list are the two rows here that must
    // be silent.
    return {
        {"book/list", [] { return BookAPI().list(kUid, BookAPI::kShownBooks); }, "uid t fr", parserOf<BookListParser>(),
         {{"t", "1"}}},
        {"book/submit", [] { return BookAPI().submit(kUid, json{{"name", "Trip"}, {"cover", "c.png"}}); }, "uid v fr",
         parserOf<BookParser>()},
        {"book/config", [] { return BookAPI().saveConfig(kUid, 5, json{{"range", "1,15"}}); }, "uid did v fr",
         parserOf<EmptyParser>(), {{"did", "5"}}},
        {"book/copy", [] { return BookAPI().copy(kUid, 5); }, "uid v fr", parserOf<BookParser>(), {{"v", "5"}}},
        {"book/delete", [] { return BookAPI().remove(kUid, 5); }, "uid bookid fr", parserOf<EmptyParser>()},
        {"book/visible", [] { return BookAPI().changeVisible(kUid, 5); }, "uid bookid fr", parserOf<EmptyParser>()},
        {"book/reorder", [] { return BookAPI().reorder(kUid, {3, 1}); }, "uid v fr", parserOf<EmptyParser>(),
         {{"v", "[3,1]"}}},
        {"book/members", [] { return BookAPI().members(kUid, 5); }, "uid bookid fr", parserOf<BookMemberListParser>()},
        {"book/quit", [] { return BookAPI().removeMember(kUid, 5, QStringLiteral("9")); }, "uid bookid v fr",
         parserOf<EmptyParser>()},
        {"book/invitecode", [] { return BookAPI().getInviteCode(kUid, 5); }, "uid bookid fr",
         parserOf<StringValueParser>()},
        {"book/infobycode", [] { return BookAPI().getBookInfoByCode(kUid, QStringLiteral("ABCDEFGH")); }, "uid v fr",
         parserOf<BookParser>()},
        {"book/addbycode", [] { return BookAPI().joinBookByCode(kUid, QStringLiteral("ABCDEFGH")); }, "uid v fr",
         parserOf<BookParser>()},
        {"book/typeList", [] { return BookAPI().typeList(); }, "fr", parserOf<BookTypeListParser>()},
        {"settings/headimages", [] { return BookAPI().coverList(); }, "fr", parserOf<StringListParser>()},
        {"data/clearbook", [] { return BookAPI().clearBook(kUid, 5, 100, 200); }, "uid bookid start end fr",
         parserOf<EmptyParser>()},
        {"data/mergebook", [] { return BookAPI().migrateBook(kUid, 5, 6); }, "uid bookid did fr",
         parserOf<EmptyParser>(), {{"bookid", "5"}, {"did", "6"}}, true},
        {"category/listv2", [] { return CategoryAPI().list(kUid, -1, -1); }, "uid bookid fr", parserOf<CateListParser>()},
        {"category/iconlist", [] { return CategoryAPI().iconList(); }, "fr", parserOf<CateIconListParser>()},
        {"category/submitv2",
         [] { return CategoryAPI().submit(kUid, std::nullopt, -1, -1, QStringLiteral("Tea"), QStringLiteral("i.png"), 0); },
         "uid v t icon fr", parserOf<CategoryParser>()},
        {"category/submitmultiple",
         [] {
             // An entry with only a group name, as a heading in an icon list. The call passes two
             // entries but the expected v holds just Tea, so submitMultiple has to skip the
             // heading and not create a category for it.
             CategoryIcon group;
             group.groupName = QStringLiteral("Food");
             CategoryIcon icon;
             icon.name = QStringLiteral("Tea");
             icon.icon = QStringLiteral("tea.png");
             return CategoryAPI().submitMultiple(kUid, 5, 9, {group, icon}, 0);
         },
         "uid v t bookid parentid fr", parserOf<CateListParser>(), {{"v", R"([{"icon":"tea.png","name":"Tea"}])"}}},
        {"category/deletecheckv2", [] { return CategoryAPI().deleteCheck(kUid, 8); }, "uid did fr",
         parserOf<DeleteCategoryCheckResultParser>()},
        {"category/deletev2", [] { return CategoryAPI().remove(kUid, 8, 0); }, "uid did fr", parserOf<IntValueParser>()},
        {"category/movesubcate", [] { return CategoryAPI().moveSubCategory(kUid, 8, 2); }, "uid did parentid fr",
         parserOf<CategoryParser>()},
        {"category/changelevel", [] { return CategoryAPI().changeLevel(kUid, 8, -1); }, "uid did fr",
         parserOf<CategoryParser>()},
        {"category/reorder2", [] { return CategoryAPI().reorder(kUid, QStringLiteral("[2,1]")); }, "uid v fr",
         parserOf<EmptyParser>()},
        {"tag/list", [] { return TagAPI().listAll(kUid, 0, true); }, "uid status lasttime fr",
         parserOf<TagGroupListParser>(), {{"status", "-1"}, {"lasttime", "0"}}, true},
        {"tag/submittag",
         [] { return TagAPI().submitTag(kUid, std::nullopt, std::nullopt, QStringLiteral("Work"), std::nullopt); },
         "uid v fr", parserOf<TagParser>(), {{"v", R"({"groupid":null,"name":"Work","color":null})"}}},
        {"tag/archivetag", [] { return TagAPI().archiveTag(kUid, QStringLiteral("t1")); }, "uid did fr",
         parserOf<TagParser>()},
        {"tag/deletetag", [] { return TagAPI().deleteTag(kUid, QStringLiteral("t1")); }, "uid did fr",
         parserOf<EmptyParser>()},
        {"tag/submitgroup", [] { return TagAPI().submitGroup(kUid, QStringLiteral("g1"), QStringLiteral("Trips")); },
         "uid did v fr", parserOf<TagGroupParser>()},
        {"tag/deletegroup", [] { return TagAPI().deleteGroup(kUid, QStringLiteral("g1")); }, "uid did fr",
         parserOf<EmptyParser>()},
        {"tag/reordergroup", [] { return TagAPI().reOrderGroups(kUid, {QStringLiteral("g2"), QStringLiteral("g1")}); },
         "uid v fr", parserOf<EmptyParser>(), {{"v", R"(["g2","g1"])"}}},
        {"tag/reordertag", [] { return TagAPI().reOrderTags(kUid, {QStringLiteral("t1")}); }, "uid v fr",
         parserOf<EmptyParser>()},
    };
}

// Fixes how empty input is sent: an empty range string leaves the field out of budget/submitv2,
// while an empty list in assetline/submit still sends v as "[]". A month filter becomes year and
// month in one string, 2024 and 5 giving {"month":"2024,5"}.
std::vector<EndpointRow> currencyCardBudgetLineRows() {
    return {
        {"currency/listv2", [] { return CurrencyAPI().list(kUid); }, "uid fr", parserOf<CurrencyListParser>()},
        {"usercard/mycards", [] { return CardAPI().list(kUid); }, "uid fr", parserOf<CardListParser>()},
        {"usercard/submit", [] { return CardAPI().submit(kUid, json{{"type", 1}, {"bank", "B"}}); }, "uid v fr",
         parserOf<CardParser>()},
        {"usercard/delete", [] { return CardAPI().remove(kUid, 4); }, "uid did fr", parserOf<CardParser>()},
        {"usercard/reorder", [] { return CardAPI().reorder(kUid, {4}); }, "uid v fr", parserOf<EmptyParser>()},
        {"budget/list",
         [] { return BudgetAPI().list(kUid, -1, DateFilter::create(2024, 5), QStringLiteral("1,15")); },
         "uid bookid flts range fr", parserOf<BudgetListParser>(), {{"flts", R"({"month":"2024,5"})"}}},
        {"budget/submitv2",
         [] { return BudgetAPI().submit(kUid, -1, DateFilter::create(2024, 5), QString(), {UserBudget()}); },
         "uid bookid flts changelist fr", parserOf<BudgetListParser>(), {{"flts", R"({"month":"2024,5"})"}}},
        {"assetline/list", [] { return AssetLineAPI().list(kUid); }, "uid fr", parserOf<AssetLineListParser>()},
        {"assetline/init", [] { return AssetLineAPI().init(kUid); }, "uid fr", parserOf<IntValueParser>()},
        {"assetline/submit", [] { return AssetLineAPI().submit(kUid, {}); }, "uid v fr", parserOf<AssetLineListParser>(),
         {{"v", "[]"}}},
        {"assetline/reset", [] { return AssetLineAPI().reset(kUid, {QStringLiteral("1_20240501")}); }, "uid v fr",
         parserOf<EmptyParser>()},
    };
}

// Two kinds of "nothing" meet here. asset/submit with an empty extra object and no diff sends
// neither field, but bill/syncall with nothing to sync still sends a bills member, and as an
// object, {}, not as an array.
std::vector<EndpointRow> assetBaoxiaoBillImportRows() {
    return {
        {"asset/submit", [] { return AssetAPI().submit(kUid, Asset(kUid), json::object(), std::nullopt); }, "uid v fr",
         parserOf<SubmitAssetParser>()},
        {"asset/list", [] { return AssetAPI().list(kUid, AssetAPI::kHiddenAssets); }, "uid status fr",
         parserOf<AssetListParser>(), {{"status", "2"}}},
        {"asset/listloan", [] { return AssetAPI().listLoan(kUid, 51, 0); }, "uid t status fr", parserOf<AssetListParser>()},
        {"asset/delete", [] { return AssetAPI().remove(kUid, 3); }, "uid did fr", parserOf<EmptyParser>()},
        {"asset/deletecheck", [] { return AssetAPI().deleteCheck(kUid, 3); }, "uid did fr",
         parserOf<AssetDeleteCheckParser>()},
        {"asset/visible", [] { return AssetAPI().visible(kUid, 3, 2); }, "uid did status fr", parserOf<EmptyParser>()},
        {"asset/reorder", [] { return AssetAPI().reorder(kUid, {3, 2}); }, "uid v fr", parserOf<EmptyParser>()},
        {"asset/banklist", [] { return AssetAPI().bankList(); }, "fr", parserOf<BankListParser>()},
        {"asset/typelist", [] { return AssetAPI().typeList(); }, "fr", parserOf<AssetTypeWrapperListParser>()},
        {"asset/finish", [] { return AssetAPI().finish(kUid, 3, std::nullopt); }, "uid did fr", parserOf<EmptyParser>()},
        {"baoxiao/baoxiao",
         [] {
             // The empty list and the absent tags are sent as the text "null", so images and tags
             // are in the key list. The asset -1 and the empty remark are left out altogether, so
             // did and remark are not.
             return BaoxiaoAPI().baoxiao(kUid, -1, 1700000000, {}, json{{"11", {{"money", 5}}}}, QString(), std::nullopt);
         },
         "uid v tags images bxtime fr", parserOf<BaoxiaoResultParser>(),
         {{"tags", "null"}, {"images", "null"}, {"bxtime", "1700000000"}}},
        {"baoxiao/cancelbaoxiao", [] { return BaoxiaoAPI().cancelBaoXiao(kUid, QStringLiteral("[11]")); }, "uid v fr",
         parserOf<IntListParser>()},
        {"baoxiao/upgradev2", [] { return BaoxiaoAPI().upgradeV2(kUid); }, "uid fr", parserOf<IntValueParser>()},
        {"bill/refund2", [] { return BillAPI().refund(kUid, 11, json{{"money", 2}, {"time", 1700000000}}); },
         "uid did v fr", parserOf<BillListParser>()},
        {"bill/syncall", [] { return BillAPI().syncAll(kUid, {}, {}); }, "uid v fr", parserOf<SyncResultParser>(),
         {{"v", R"({"bills":{}})"}}},
        {"import/submitfile",
         [] {
             // Asset 0 means none, so no assetid is sent, whereas the book -1 is sent as it is.
             // The callback is what makes the row expect an error handler. Submitting a file and
             // confirming its result are the two rows with a time-out of their own, 60.
             return ImportAPI().submit(kUid, -1, QStringLiteral("key"), QStringLiteral("a.csv"), 1, 0,
                                       [](std::optional<QString>) {});
         },
         "uid bookid v pt filename fr", parserOf<ImportPackParser>(), {{"bookid", "-1"}}, false, 60, true},
        {"import/confirmresult", [] { return ImportAPI().confirmResult(kUid, 12, true); }, "uid v did fr",
         parserOf<ImportResultParser>(), {{"v", "1"}}, false, 60},
        {"import/packs", [] { return ImportAPI().packs(kUid); }, "uid fr", parserOf<ImportPackListParser>()},
        {"import/deletepack", [] { return ImportAPI().deletePack(kUid, 12); }, "uid did fr", parserOf<EmptyParser>()},
        {"import/platforms", [] { return ImportAPI().platforms(kUid); }, "uid fr", parserOf<ImportPlatformListParser>()},
    };
}

// Flags go out as digits: SortFilter(3, true) becomes "3,1", config with true and false becomes
// incount 1 and feeincount 0, and deleteBills false becomes "0". The fraction of an amount must
// survive, 12.5 as "12.5".
std::vector<EndpointRow> installmentRepeatSavingRows() {
    return {
        {"installment/list", [] { return InstallmentAPI().list(kUid, SortFilter(3, true)); }, "uid flts fr",
         parserOf<InstallmentListParser>(), {{"flts", R"({"sort":"3,1"})"}}},
        {"installment/delete", [] { return InstallmentAPI().remove(kUid, 7); }, "uid did fr", parserOf<EmptyParser>()},
        {"installment/config", [] { return InstallmentAPI().config(kUid, 7, true, false); }, "uid did v fr",
         parserOf<InstallmentSubmitParser>(), {{"v", R"({"incount":1,"feeincount":0})"}}},
        {"installment/prepay", [] { return InstallmentAPI().prepayment(kUid, json{{"dataid", 7}}); }, "uid v fr",
         parserOf<InstallmentSubmitParser>()},
        {"installment/submit", [] { return InstallmentAPI().submit(kUid, Installment()); }, "uid v fr",
         parserOf<InstallmentSubmitParser>()},
        {"repeat_task/submit", [] { return RepeatTaskAPI().submit(kUid, RepeatTask()); }, "uid v fr",
         parserOf<RepeatTaskSubmitParser>()},
        {"repeat_task/toggle", [] { return RepeatTaskAPI().toggle(kUid, 8); }, "uid did fr",
         parserOf<RepeatTaskSubmitParser>()},
        {"repeat_task/delete", [] { return RepeatTaskAPI().remove(kUid, 8); }, "uid did fr", parserOf<EmptyParser>()},
        {"repeat_task/list", [] { return RepeatTaskAPI().list(kUid, SortFilter()); }, "uid page flts fr",
         parserOf<RepeatTaskListParser>(), {{"page", "0"}}},
        {"saving/deposit",
         [] { return SavingPlanAPI().deposit(kUid, QStringLiteral("p1"), 12.5, QString(), 1700000000, json::object()); },
         "uid did amount billInfo time fr", parserOf<SavingPlanDepositParser>(), {{"amount", "12.5"}, {"billInfo", "{}"}}},
        {"saving/list", [] { return SavingPlanAPI().list(kUid); }, "uid fr", parserOf<SavingPlanListParser>()},
        {"saving/reorder", [] { return SavingPlanAPI().reorder(kUid, {QStringLiteral("p1")}); }, "uid v fr",
         parserOf<EmptyParser>(), {{"v", R"(["p1"])"}}},
        {"saving/canceldeposit", [] { return SavingPlanAPI().cancelDeposit(kUid, QString()); }, "uid did fr",
         parserOf<EmptyParser>(), {{"did", ""}}},
        {"saving/delete", [] { return SavingPlanAPI().remove(kUid, QStringLiteral("p1"), false); },
         "uid did deleteBills fr", parserOf<IntValueParser>(), {{"deleteBills", "0"}}},
        {"saving/submit",
         [] {
             // A plan without an id still sends did, with an empty value, unlike a new tag or
             // category, where did is left out. Only the name and the rule are set here, and the
             // request must carry the mode "fixedAmount" with them.
             SavingPlan plan;
             plan.name = QStringLiteral("Bike");
             plan.rule = std::make_shared<FixedAmountDepositRule>(10, 1700000000, 1, QStringLiteral("month"));
             return SavingPlanAPI().submit(kUid, plan);
         },
         "uid did mode name rule fr", parserOf<SavingPlanParser>(), {{"did", ""}, {"mode", "fixedAmount"}}},
    };
}

// The request is compared in full, the answer only loosely. The ids in the rows are made up, so
// the server may well refuse a call for its content; what may not happen is that it has no module
// for the path or misses a field.
TEST_F(EndpointTest, EveryEndpointIsBuiltAsTheServerExpectsIt) {
    std::vector<EndpointRow> rows;
    // All tables are built before the first request is sent. The rows then run in this order
    // against one server that isn't reset in between, so a row shouldn't rely on data being there
    // or not.
    for (auto part : {accountUserClientCommonRows(), bookCategoryTagRows(), currencyCardBudgetLineRows(),
                      assetBaoxiaoBillImportRows(), installmentRepeatSavingRows()})
        rows.insert(rows.end(), part.begin(), part.end());

    QStringList paths;
    for (const EndpointRow& row : rows) {
        // The checks below are the same for all rows, so without the path in the trace a failure
        // wouldn't tell which endpoint it belongs to.
        SCOPED_TRACE(row.path);
        paths.append(QString::fromLatin1(row.path));
        _sent.clear();
        // Runs the event loop until the task has finished, so the observer has done its work and
        // the server has answered when the checks start.
        const APIResult result = QCoro::waitFor(row.call());
        // Fatal, because front() on an empty vector is undefined. It ends the whole test, so the
        // rows behind a call that sends nothing, or sends twice, are not checked in that run.
        ASSERT_EQ(_sent.size(), 1u);
        const SentRequest& sent = _sent.front();
        EXPECT_EQ(sent.path, QString::fromLatin1(row.path));
        EXPECT_EQ(sent.keys(), QString::fromLatin1(row.keys));
        for (const auto& [key, value] : row.values) EXPECT_EQ(sent.field(key).toStdString(), value) << key;
        // kNoParser can't be compared directly: such a request leaves sent.parser empty, and an
        // empty optional isn't equal to a type_index.
        if (row.parser == kNoParser) {
            EXPECT_FALSE(sent.parser.has_value());
        }
        else EXPECT_TRUE(sent.parser == row.parser) << (sent.parser ? sent.parser->name() : "no parser");
        EXPECT_EQ(sent.dataKey.value_or(QString()), QString::fromLatin1(row.dataKey ? row.dataKey : ""));
        EXPECT_EQ(sent.silent, row.silent);
        // Compares the optionals themselves: none matches only none, and 60 only 60.
        EXPECT_EQ(sent.timeOut, row.timeOut);
        EXPECT_EQ(sent.hasErrorHandler, row.handler);
        // A module answers it, and the client sends every field it requires.
        const QString em = result.em.value_or(QString());
        // If the server couldn't be reached, there would be no message about a handler or a field,
        // and the two checks below would pass without having tested anything.
        EXPECT_NE(result.ec, APIResult::kTransportFailure);
        EXPECT_FALSE(em.startsWith(QLatin1String("No handler"))) << em.toStdString();
        EXPECT_FALSE(em.endsWith(QLatin1String(" missing"))) << em.toStdString();
    }
    // removeDuplicates returns how many entries it took out, so 0 means that the paths are
    // distinct. A row copied from another with its path left unchanged is caught here. A second
    // variant of an endpoint belongs in the next test, which has no such check.
    EXPECT_EQ(paths.removeDuplicates(), 0);
}

// The optional fields the endpoints leave out, and the flags they send.
TEST_F(EndpointTest, OptionalFieldsAreSentOnlyWhenSet) {
    // Labelled by a description and not by the path, because the subject is a variant of a call
    // that the table above already checks in another form.
    struct Case {
        const char* what;
        std::function<QCoro::Task<APIResult>()> call;
        const char* keys;
    };
    // Each entry is read against the row of the same endpoint above. The place of an added field
    // matters too: submitting a category gains bookid, did and parentid after icon, and a set
    // range comes before fr but behind changelist.
    const Case cases[] = {
        {"income categories", [] { return CategoryAPI().list(kUid, 3, 1); }, "uid bookid t fr"},
        {"a book's wanted shown state", [] { return BookAPI().changeVisible(kUid, 5, 1); }, "uid bookid v fr"},
        {"editing a subcategory",
         [] { return CategoryAPI().submit(kUid, 3, 9, 8, QStringLiteral("Tea"), QStringLiteral("i"), 0); },
         "uid v t icon bookid did parentid fr"},
        {"delete with a successor", [] { return CategoryAPI().remove(kUid, 8, 2); }, "uid did newcateid fr"},
        {"change level under a parent", [] { return CategoryAPI().changeLevel(kUid, 8, 2); }, "uid did parentid fr"},
        {"editing a tag", [] {
             // Five values are given but only did joins the key list. Group, name and colour
             // travel inside the JSON of v, as the row for a new tag shows, while the tag's own id
             // is a separate field.
             return TagAPI().submitTag(kUid, QStringLiteral("g"), QStringLiteral("t"), QStringLiteral("n"), QStringLiteral("ff0000"));
         }, "uid did v fr"},
        {"a new group", [] { return TagAPI().submitGroup(kUid, std::nullopt, QStringLiteral("n")); }, "uid v fr"},
        {"a log with text and parameters",
         [] { return ClientAPI().uploadLog(QStringLiteral("L"), QStringLiteral("t"), json{{"a", 1}}); }, "did v json uid fr"},
        {"a later start", [] { return ClientAPI().init(kUid, 4, false); }, "uid v fr"},
        {"an asset with extra and a balance bill",
         [] {
             // A diff that is present adds diffparams, and an extra object with content adds
             // extra. Both are absent in the table, where the object is empty and the diff isn't
             // given.
             AssetDiffParams diff;
             diff.cateid = 5;
             return AssetAPI().submit(kUid, Asset(kUid), json{{"remark", "r"}}, diff);
         },
         "uid v extra diffparams fr"},
        {"finishing on a date",
         [] { return AssetAPI().finish(kUid, 3, QDateTime(QDate(2024, 5, 6), QTime(12, 0))); }, "uid did v fr"},
        {"reimbursing into an asset with a remark and tags",
         [] {
             // With all optional parts given, the order is remark, tags, images, did, bxtime: the
             // asset's id comes after the images, although it is the second argument.
             return BaoxiaoAPI().baoxiao(kUid, 4, 1, {QStringLiteral("k")}, json{{"11", {{"money", 1}}}},
                                         QStringLiteral("r"), QStringList{QStringLiteral("t1")});
         },
         "uid v remark tags images did bxtime fr"},
        {"importing into an asset", [] {
             // Asset 6 adds assetid at the end, before fr, where 0 adds nothing. The empty
             // callback is of no concern, as this test looks at the keys alone.
             return ImportAPI().submit(kUid, 2, QStringLiteral("k"), QStringLiteral("f"), 1, 6, {});
         }, "uid bookid v pt filename assetid fr"},
        {"a deposit with a remark",
         [] { return SavingPlanAPI().deposit(kUid, QStringLiteral("p"), 1, QStringLiteral("r"), 1, json::object()); },
         "uid did amount remark billInfo time fr"},
        {"a budget list without range",
         [] { return BudgetAPI().list(kUid, -1, DateFilter::create(2024, 5), std::nullopt); }, "uid bookid flts fr"},
        {"a budget submit with range",
         [] { return BudgetAPI().submit(kUid, -1, DateFilter::create(2024, 5), QStringLiteral("1,15"), {}); },
         "uid bookid flts changelist range fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _sent.clear();
        // The result is dropped on purpose: the names of the fields are settled when the request
        // is sent, whatever the server answers.
        QCoro::waitFor(c.call());
        ASSERT_EQ(_sent.size(), 1u);
        EXPECT_EQ(_sent.front().keys(), QString::fromLatin1(c.keys));
    }
    // Needed because _sent still holds the last case of the loop, and front() would read that one.
    _sent.clear();
    QCoro::waitFor(AssetAPI().finish(kUid, 3, QDateTime(QDate(2024, 5, 6), QTime(12, 0))));
    // Only the calendar date is sent: noon on 6 May 2024 becomes "2024-05-06", with month and day
    // padded to two digits.
    EXPECT_EQ(_sent.front().field("v"), QStringLiteral("2024-05-06"));
}

// The import page shows the server's message of a refused file itself.
TEST_F(EndpointTest, ImportRefusalGoesToTheCallbackNotToAToast) {
    // The server's answer to a file imported before.
    ASSERT_TRUE(_server->script({{"path", "import/submitfile"},
                                 {"ec", 8888},
                                 {"em", R"({"code":8001,"msg":"This file was imported before"})"},
                                 {"times", 1}}));
    // Starts empty, so has_value() below shows both that the callback ran and that it was handed a
    // message, since its argument is itself optional.
    std::optional<QString> message;
    // The lambda writes to message by reference. That holds because waitFor returns only after the
    // task is done, while message is still in scope.
    const APIResult result = QCoro::waitFor(ImportAPI().submit(
        kUid, -1, QStringLiteral("key"), QStringLiteral("a.csv"), 99, 0, [&](std::optional<QString> msg) { message = msg; }));
    // The code of the answer itself, 8888, reaches the caller. The 8001 inside em belongs to the
    // nested JSON and doesn't replace it.
    EXPECT_EQ(result.ec, 8888);
    ASSERT_TRUE(message.has_value());
    // em is a JSON text with a code and a msg. The callback must get the msg alone, not the raw
    // text.
    EXPECT_EQ(*message, QStringLiteral("This file was imported before"));
    // If a toast did appear, its text is printed with the failure.
    EXPECT_TRUE(_toasts.texts.isEmpty()) << _toasts.texts.join(QLatin1Char('|')).toStdString();
}

// The budget list tells the server the offset of the period's first day,
// not of today: across a daylight-saving change they differ.
TEST_F(EndpointTest, BudgetListTakesTheTimeZoneOfTheFiltersFirstDay) {
    // Fixes the zone for this test, so the expected offsets don't depend on the machine. Berlin is
    // one hour ahead of UTC in winter, 3600 seconds, and two hours in summer, 7200.
    ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        int year;
        int month;
        // Seconds ahead of UTC, kept as text because header values are compared as strings.
        const char* offset;
    };
    // July begins at 7200 and January at 3600, so code that took today's offset would fail one of
    // the two on any day of the year. The month -1 stands for the whole year, whose first day is 1
    // January, hence 3600 again.
    for (const Case& c : {Case{2024, 7, "7200"}, Case{2024, 1, "3600"}, Case{2024, -1, "3600"}}) {
        SCOPED_TRACE(c.month);
        // Clears the requests of the previous round, so that the list read below holds this call
        // alone and index 0 is the right one.
        ASSERT_TRUE(_server->reset());
        const APIResult result =
            QCoro::waitFor(BudgetAPI().list(kUid, -1, DateFilter::create(c.year, c.month), std::nullopt));
        // Stricter than in the table test: here the call has to succeed, not merely reach a
        // module.
        EXPECT_EQ(result.ec, 200);
        const json requests = _server->requests();
        ASSERT_EQ(requests.size(), 1u);
        // Read from what the server received, not from what the client meant to send. The default
        // "" turns a missing header into a plain mismatch instead of an exception.
        EXPECT_EQ(requests[0]["headers"].value("timezoneoffset", std::string()), c.offset);
    }
}

}  // namespace
