// The parsers of records: where in the data each result is found, and how
// lists drop the elements their reader refuses.
#include <gtest/gtest.h>

#include <functional>

#include "bean/asset_snapshot.h"
#include "support/json_text.h"
#include "bean/card.h"
#include "bean/category.h"
#include "bean/category_icon.h"
#include "bean/currency.h"
#include "bean/import_pack.h"
#include "bean/import_platform.h"
#include "bean/json_utils.h"
#include "bean/saving_plan.h"
#include "bean/tag.h"
#include "bean/tag_group.h"
#include "core/network/parser/bill_list_parser.h"
#include "core/network/parser/book_member_list_parser.h"
#include "core/network/parser/book_parser.h"
#include "core/network/parser/book_type_list_parser.h"
#include "core/network/parser/category_parser.h"
#include "core/network/parser/home_activity_parser.h"
#include "core/network/parser/import_result.h"
#include "core/network/parser/login_data_parser.h"
#include "core/network/parser/login_record_list_parser.h"
#include "core/network/parser/saving_plan_deposit_result.h"
#include "core/network/parser/sync_result_parser.h"
#include "core/network/parser/sync_result_pull.h"
#include "core/network/parser/user_parser.h"
#include "support/qt_printers.h"
#include "utils/logger.h"

namespace {

using json_utils::Json;

// A parse reduced to a text that names what it found: "fail", "none" or
// the record's key fields.
template <typename Parser, typename Describe>
std::function<std::string(const Json&)> describing(Describe describe) {
    return [describe](const Json& data) -> std::string {
        Parser p;
        const auto r = p.parse(data);
        if (!r.ok()) return "fail";
        if (!r.value) return "none";
        return describe(*r.value);
    };
}

std::string text(const QString& s) { return s.toStdString(); }
std::string text(const std::optional<QString>& s) { return json_utils::textOrNull(s).toStdString(); }

class RecordParsers : public ::testing::Test {
protected:
    void SetUp() override { logger::captureForTests(true); }
    void TearDown() override { logger::captureForTests(false); }
};

TEST_F(RecordParsers, SingleResults) {
    const auto card = describing<CardParser>([](const Card& c) { return std::to_string(c.id); });
    const auto book = describing<BookParser>([](const Book& b) { return std::to_string(b.bookId); });
    const auto category = describing<CategoryParser>([](const Category& c) { return text(c.name); });
    const auto tag = describing<TagParser>([](const Tag& t) { return text(t.id); });
    const auto group = describing<TagGroupParser>([](const TagGroup& g) {
        return text(g.id) + "/" + std::to_string(g.tags ? g.tags->size() : -1);
    });
    const auto pack = describing<ImportPackParser>([](const ImportPack& p) {
        return std::to_string(p.id) + "/" + std::to_string(p.billlist.size());
    });
    const auto plan = describing<SavingPlanParser>([](const SavingPlan& p) { return text(p.name); });
    const auto deposit = describing<SavingPlanDepositParser>([](const SavingPlanDepositResult& r) {
        return text(r.transaction.transid) + "/" + (r.bill ? std::to_string(r.bill->id) : "nobill");
    });
    const auto imported = describing<ImportResultParser>([](const ImportResult& r) {
        if (!r.cates) return std::string("nocates");
        std::string ids;
        for (const Category& c : *r.cates) ids += std::to_string(*c.id) + ",";
        return ids;
    });
    const auto sync = describing<SyncResultParser>([](const SyncDataAll& s) {
        if (!s.bill) return std::string("nobill");
        return std::to_string(s.bill->new_ids ? s.bill->new_ids->size() : -1) + "/" +
               (s.bill->has_failed.value_or(false) ? "failed" : "ok");
    });

    const auto login = describing<LoginDataParser>([](const LoginData& l) {
        return (l.user ? text(l.user->id) : "nouser") + "/" + text(l.token);
    });
    const auto activity = describing<HomeActivityParser>([](const HomeActivity& a) {
        return text(a.id) + "/" + std::to_string(a.start) + "-" + std::to_string(a.end);
    });

    const char* kBill = R"({"id":1700000000000123456,"userid":"u","type":0,"money":1,"status":1,"time":1})";
    const std::string deposits = std::string(R"({"transaction":{"transid":"t1","planid":"p","userid":"u","time":1},)") +
                                 R"("bill":)" + kBill + "}";
    struct Case {
        const std::function<std::string(const Json&)>* parser;
        std::string data;
        std::string expected;
    };
    const Case cases[] = {
        {&card, R"({"id":"1700000000000123456","userid":"u","type":1})", "1700000000000123456"},
        {&card, R"({"userid":"u","type":1})", "none"},
        {&card, "null", "none"},
        {&card, "[]", "none"},
        {&card, R"({"id":1,"userid":"u","type":"1"})", "fail"},

        {&book, R"({"v":{"bookid":1700000000000123456,"userid":"u"}})", "1700000000000123456"},
        {&book, R"({"bookid":5,"userid":"u"})", "none"},  // the book is under "v"
        {&book, R"({"v":null})", "none"},
        {&book, R"({"v":{"bookid":"x","userid":"u"}})", "fail"},

        {&category, R"({"id":3,"name":"Food","type":0})", "Food"},
        {&category, "{}", "fail"},  // the caller expects a category
        {&category, R"({"id":3,"type":"0"})", "fail"},

        {&tag, R"({"id":"t1","name":"Trip","userid":"u"})", "t1"},
        {&tag, R"({"id":"t1","userid":"u"})", "fail"},
        {&group, R"({"id":"g1","name":"G","userid":"u","tags":[{"id":"t1","name":"a","userid":"u"},{"id":"t2"}]})",
         "g1/1"},
        {&group, "null", "fail"},

        {&pack, R"({"pack":{"id":7,"billlist":[{"id":1,"userid":"u","type":0,"time":1}]}})", "7/1"},
        {&pack, R"({"id":7})", "fail"},
        {&pack, R"({"pack":{"billlist":[{"id":1}]}})", "fail"},

        {&plan, R"({"name":"Trip","createtime":1,"mode":"random","rule":"{\"min\":1,\"max\":2}"})", "Trip"},
        {&plan, R"({"name":"Trip","createtime":1,"mode":"monthly","rule":{}})", "none"},
        {&plan, "null", "none"},
        {&plan, R"({"createtime":1,"mode":"random","rule":{"min":1,"max":2}})", "fail"},

        {&deposit, deposits, "t1/1700000000000123456"},
        {&deposit, R"({"transaction":{"transid":"t1","planid":"p","userid":"u","time":1}})", "t1/nobill"},
        {&deposit, R"({"bill":{}})", "none"},
        {&deposit, R"({"transaction":null})", "none"},
        {&deposit, R"({"transaction":{"planid":"p","userid":"u"}})", "fail"},

        {&imported, R"({"cates":[{"id":5,"type":0},{},{"name":"x","type":0},7,null,{"id":6,"type":1}]})", "5,6,"},
        {&imported, R"({"cates":[{"id":5,"type":"0"},{"id":6,"type":1}]})", "6,"},
        {&imported, "{}", "nocates"},
        {&imported, R"({"cates":{"id":5}})", "fail"},

        {&login, R"({"user":{"id":"u1"},"token":"tok"})", "u1/tok"},
        {&login, R"({"token":"tok"})", "nouser/tok"},
        {&login, "{}", "nouser/null"},
        {&login, R"({"user":{"id":"u1"},"token":5})", "fail"},
        {&login, R"({"user":{"id":7},"token":"tok"})", "fail"},

        {&activity, R"({"id":"a1","title":"T","goto":"https://x","start":10,"end":20})", "a1/10-20"},
        {&activity, "null", "null/0-0"},
        {&activity, R"({"id":"a1","start":"10"})", "fail"},

        {&sync, R"({"sync_result":{"bill":{"new_ids":[1,2],"has_failed":true}}})", "2/failed"},
        {&sync, R"({"sync_result":{"new_ids":[1]}})", "1/ok"},
        {&sync, R"({"bill":{"new_ids":[1,2,3]}})", "3/ok"},
        {&sync, R"({"new_ids":[1]})", "1/ok"},
        {&sync, R"({"sync_result":null,"new_ids":[1]})", "1/ok"},
        {&sync, R"({"bill":null})", "nobill"},
        {&sync, "null", "none"},
        {&sync, R"({"sync_result":[1]})", "fail"},
        {&sync, R"({"new_ids":["1"]})", "fail"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.data);
        EXPECT_EQ((*k.parser)(J(k.data.c_str())), k.expected);
    }
}

TEST_F(RecordParsers, UserWithAndWithoutTheDataKey) {
    struct Case {
        std::optional<QString> dataKey;
        const char* data;
        std::string expected;
    };
    const Case cases[] = {
        {QStringLiteral("user"), R"({"user":{"id":"u1","name":"Li"},"id":"outer"})", "u1"},
        {QStringLiteral("user"), R"({"id":"u2","name":"Wang"})", "u2"},
        {std::nullopt, R"({"user":{"id":"u1"},"id":"outer"})", "outer"},
        {QStringLiteral("user"), R"({"user":null})", "fail"},  // a user was expected
        {QStringLiteral("user"), R"({"user":{"id":"u1","time":"yesterday"}})", "fail"},
        {std::nullopt, "null", "fail"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.data);
        UserParser p;
        p.dataKey = k.dataKey;
        const ParseResult<User> r = p.parse(J(k.data));
        EXPECT_EQ(r.ok() ? text(r.value->id) : std::string("fail"), k.expected);
    }
}

// Each list parser on a list holding, in order: a good element, one its
// reader gives none for, one of the wrong kind, and a second good one.
TEST_F(RecordParsers, ListsKeepReadableItemsInOrder) {
    const auto ids = [](auto key) {
        return [key](const auto& items) {
            std::string out;
            for (const auto& item : items) out += key(item) + ",";
            return out;
        };
    };
    struct Case {
        std::function<std::string(const Json&)> parser;
        const char* list;
        std::string expected;
    };
    const Case cases[] = {
        {describing<BillListParser>(ids([](const Bill& b) { return std::to_string(b.id); })),
         R"([{"id":1700000000000123456,"userid":"u","type":0,"money":1,"status":1,"time":1},null,
             {"id":2,"userid":"u","type":0,"money":1,"status":"1","time":1},
             {"id":3,"userid":"u","type":0,"money":1,"status":1,"time":1}])",
         "1700000000000123456,3,"},
        {describing<BookListParser>(ids([](const Book& b) { return std::to_string(b.bookId); })),
         R"([{"bookid":1,"userid":"u"},null,{"bookid":2},{"bookid":-1,"userid":"u","members":[{"bookid":-1,"id":"u"}]}])",
         "1,-1,"},
        {describing<BookTypeListParser>(ids([](const BookType& t) { return text(t.name); })),
         R"([{"type":1,"name":"Daily"},{"name":"no type"},{"type":"2","name":"Trip"},{"type":3,"name":"Home"}])",
         "Daily,Home,"},
        {describing<BookMemberListParser>(ids([](const BookMember& m) { return text(m.userId); })),
         R"([{"bookid":1,"id":"u1"},null,{"bookid":1,"id":7},{"bookid":1700000000000123456,"id":"u2","name":"Li"}])",
         "u1,u2,"},
        {describing<CardListParser>(ids([](const Card& c) { return std::to_string(c.id); })),
         R"([{"id":1,"userid":"u","type":0},{"userid":"u","type":0},{"id":2,"userid":"u","type":"0"},
             {"id":"3","userid":"u","type":1}])",
         "1,3,"},
        {describing<CurrencyListParser>(ids([](const Currency& c) { return text(c.symbol); })),
         R"([{"symbol":"CNY","name":"Yuan","sign":"¥"},{},{"symbol":"USD","name":1,"sign":"$"},
             {"symbol":"EUR","name":"Euro","sign":"€"}])",
         "CNY,EUR,"},
        {describing<CateIconListParser>(ids([](const CategoryIcon& c) { return text(c.icon); })),
         R"([{"icon":"a.png"},null,{"icon":5},{"group":"Food","icon":"b.png"}])", "a.png,b.png,"},
        {describing<CateListParser>(ids([](const Category& c) { return std::to_string(*c.id); })),
         R"([{"id":1,"type":0},{"name":"no id","type":0},{"id":2,"type":"0"},
             {"id":3,"type":0,"sublist":[{"id":4,"type":0}]}])",
         "1,3,"},
        {describing<TagGroupListParser>(ids([](const TagGroup& g) { return text(g.id); })),
         R"([{"id":"g1","name":"A","userid":"u"},{"id":"g2"},{"id":"g3","name":"C"},{"id":"g4","name":"D","userid":"u"}])",
         "g1,g4,"},
        {describing<ImportPackListParser>(ids([](const ImportPack& p) { return std::to_string(p.id); })),
         R"([{"id":1},null,{"id":2,"new_accounts":null},{"id":3}])", "1,3,"},
        {describing<ImportPlatformListParser>(ids([](const ImportPlatform& p) {
             return text(p.name) + ":" + (p.id ? std::to_string(*p.id) : "null");
         })),
         R"([{"name":"A","icon":"a.png","id":1},null,{"name":"B","id":"2"},{"icon":"c.png"}])", "A:1,null:null,"},
        {describing<SavingPlanListParser>(ids([](const SavingPlan& p) { return text(p.name); })),
         R"([{"name":"A","createtime":1,"mode":"random","rule":{"min":1,"max":2}},
             {"name":"B","createtime":1,"mode":"random"},
             {"name":"C","createtime":1,"mode":"random","rule":{"min":1}},
             {"name":"D","createtime":1,"mode":"custom","rule":{"total":5}}])",
         "A,D,"},
        {describing<LoginRecordListParser>(ids([](const LoginRecord& r) { return std::to_string(r.id.value_or(-1)); })),
         R"([{"id":1700000000000123456,"time":1,"iscurrent":1},null,{"id":"2"},{"deviceid":"d"}])",
         "1700000000000123456,-1,"},
        {describing<AssetLineListParser>(ids([](const AssetSnapshot& s) { return text(s.dataId); })),
         R"([{"dataid":"a","userid":"u","assetid":1,"time":1,"value":1},{"dataid":"b","userid":"u","assetid":1},
             {"dataid":"c","userid":"u","assetid":1,"time":1,"value":"1"},
             {"dataid":"d","userid":"u","assetid":1700000000000123456,"time":1,"value":2.5}])",
         "a,d,"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.list);
        Json data = Json::object();
        data["list"] = J(k.list);
        EXPECT_EQ(k.parser(data), k.expected);
        EXPECT_EQ(k.parser(J(R"({"total":0})")), "fail");  // no "list": a failed reply, never an empty list
        EXPECT_EQ(k.parser(J(R"({"list":{}})")), "fail");
    }
}

}  // namespace

namespace {

// A pulled bill that cannot be read is kept aside with the book it names,
// and with none when it names none (its page's book then tells).
TEST(SyncResultPullReading, UnreadableBillsKeepTheBookTheyNameIfAny) {
    const Json data = Json::parse(R"({"changes": [
        {"id": 1, "userid": "u1", "type": 0, "money": 1.5, "status": 1, "time": 100, "bookid": 3},
        {"id": 2, "type": 0, "money": 1.5, "status": 1, "time": 100, "bookid": 3},
        {"id": 3, "userid": "u1", "type": 0, "money": 1.5, "status": 1},
        {"id": 4, "type": 0, "money": 1.5, "status": 1, "time": 100, "bookid": "7"}],
        "deletes": [], "bookid": -1, "pageoffset": 0, "hasmore": 0, "count": 4})");
    const SyncResultPull pull = SyncResultPull::fromJson(data);
    ASSERT_TRUE(pull.changes);
    ASSERT_EQ(pull.changes->size(), 1);
    EXPECT_EQ(pull.changes->at(0).id, 1);
    ASSERT_EQ(pull.unreadable.size(), 3);
    EXPECT_EQ(pull.unreadable[0].bookId, std::optional<qint64>(3));
    EXPECT_TRUE(pull.unreadable[0].error.contains(QLatin1String("userid"))) << pull.unreadable[0].error.toStdString();
    EXPECT_EQ(pull.unreadable[1].bookId, std::nullopt);
    EXPECT_EQ(pull.unreadable[2].bookId, std::optional<qint64>(7));
}

}  // namespace
