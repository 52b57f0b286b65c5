// Import packs and the bills in them.
#include <gtest/gtest.h>

#include "bean/import_bill.h"
#include "support/json_text.h"
#include "bean/import_pack.h"
#include "bean/json_utils.h"
#include "support/qt_printers.h"
#include "utils/clock.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Fixes the clock because the ids of tags made from text depend on it: the expected 1700000000124
// is one above the time set here.
class ImportBillTest : public ::testing::Test {
protected:
    void SetUp() override { zelto::clock::setForTests([] { return qint64(1700000000123); }); }
    void TearDown() override { zelto::clock::setForTests(nullptr); }
};

TEST_F(ImportBillTest, ReadsTheImportForm) {
    // The id is larger than 2^53, so reading it through a double would change its last digits.
    // cateid, status and createtime arrive as text in this form and must still become numbers, and
    // extra is JSON text inside a string that is parsed into an object.
    const ImportBill b = ImportBill::fromJson(J(R"({"id":1700000000000123456,"userid":"u1","type":0,
        "time":1700000000,"money":12.5,"remark":"lunch","cateid":"31","status":"2","createtime":"1699999999",
        "descinfo":"Cash","fromact":"Cash","targetact":null,"catename":"Food","bookid":5,"assetid":8,
        "extra":"{\"flag\":1}","tagstr":"trip#work"})"));
    EXPECT_EQ(b.id, 1700000000000123456LL);
    EXPECT_EQ(b.money, 12.5);
    EXPECT_EQ(b.remark, QStringLiteral("lunch"));
    EXPECT_EQ(b.cateid, 31);
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(b.createtime, 1699999999);
    EXPECT_EQ(b.catename, QStringLiteral("Food"));
    EXPECT_EQ(b.descinfo, QStringLiteral("Cash"));
    EXPECT_FALSE(b.targetact);
    ASSERT_TRUE(b.extra);
    EXPECT_EQ(b.extra->flag, 1);
    // Fields the import form does not carry keep the bill's defaults.
    EXPECT_EQ(b.bookId, -1);
    EXPECT_EQ(b.assetid, -1);

    // "trip#work" is split at the # into one tag per name. The size is asserted before the
    // elements are read by index.
    ASSERT_TRUE(b.tagList);
    ASSERT_EQ(b.tagList->size(), 2);
    for (const Tag& t : *b.tagList) {
        EXPECT_EQ(t.id, QStringLiteral("1700000000124"));  // one id for the bill's tags
        EXPECT_EQ(t.color, QStringLiteral("3792fa"));
        EXPECT_EQ(t.status, Tag::kStatusNormal);
        EXPECT_EQ(t.sort, 0);
        EXPECT_EQ(t.createtime, 0);
    }
    EXPECT_EQ(b.tagList->at(0).name, QStringLiteral("trip"));
    EXPECT_EQ(b.tagList->at(1).name, QStringLiteral("work"));
}

TEST_F(ImportBillTest, DefaultsRemarksAndTagTexts) {
    // These four keys are the minimum for a bill. The remaining ones may be absent: status then
    // becomes 1, the category -1, the money 0, and the texts, extra and tags stay unset.
    const ImportBill bare = ImportBill::fromJson(J(R"({"id":1,"userid":"u","type":1,"time":5})"));
    EXPECT_EQ(bare.status, 1);
    EXPECT_EQ(bare.cateid, -1);
    EXPECT_EQ(bare.money, 0);
    EXPECT_FALSE(bare.remark);
    EXPECT_FALSE(bare.extra);
    EXPECT_FALSE(bare.tagList);
    EXPECT_FALSE(bare.catename);

    struct RemarkCase {
        const char* remark;
        std::optional<QString> expected;
    };
    // A remark may be any scalar and is kept as its text, so the number 1.5 reads as "1.5". Only
    // null gives no remark. The category name is stricter and refuses a number.
    const RemarkCase remarks[] = {
        {"12", QStringLiteral("12")},
        {"1.5", QStringLiteral("1.5")},
        {"true", QStringLiteral("true")},
        {"null", std::nullopt},
        {R"("x")", QStringLiteral("x")},
    };
    for (const RemarkCase& k : remarks) {
        SCOPED_TRACE(k.remark);
        Json m = J(R"({"id":1,"userid":"u","type":0,"time":5})");
        // The case text is itself parsed as JSON, which is why the string case carries its own
        // quotes.
        m["remark"] = J(k.remark);
        EXPECT_EQ(ImportBill::fromJson(m).remark, k.expected);
    }

    struct TagCase {
        const char* tagstr;
        QStringList names;  // empty: no tag list
    };
    // Splitting keeps the empty pieces: "a##b#" has three separators and gives four names, the
    // second and fourth of them empty. An empty text makes no list at all, not a list with one
    // nameless tag.
    const TagCase tags[] = {
        {R"("#trip")", {QString(), QStringLiteral("trip")}},
        {R"("a##b#")", {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}},
        {R"("solo")", {QStringLiteral("solo")}},
        {R"("")", {}},
        {"null", {}},
    };
    for (const TagCase& k : tags) {
        SCOPED_TRACE(k.tagstr);
        Json m = J(R"({"id":1,"userid":"u","type":0,"time":5})");
        m["tagstr"] = J(k.tagstr);
        const ImportBill b = ImportBill::fromJson(m);
        // An empty expectation stands for "no list", so the row ends here before the list is
        // dereferenced.
        if (k.names.isEmpty()) {
            EXPECT_FALSE(b.tagList);
            continue;
        }
        ASSERT_TRUE(b.tagList);
        QStringList names;
        for (const Tag& t : *b.tagList) names.append(t.name);
        EXPECT_EQ(names, k.names);
    }
}

TEST_F(ImportBillTest, BrokenBills) {
    struct Broken {
        const char* map;
        const char* key;
    };
    // The required keys are strict about type: a bill's id must be a number, although a pack
    // accepts its own id as text. The error names the key at fault, or "bill" when the value is
    // not an object at all.
    const Broken broken[] = {
        {R"({"userid":"u","type":0,"time":5})", "id"},
        {R"({"id":"1","userid":"u","type":0,"time":5})", "id"},
        {R"({"id":1,"userid":"u","type":0})", "time"},
        {R"({"id":1,"userid":7,"type":0,"time":5})", "userid"},
        {R"({"id":1,"userid":"u","type":"0","time":5})", "type"},
        {R"({"id":1,"userid":"u","type":0,"time":5,"money":"12"})", "money"},
        {R"({"id":1,"userid":"u","type":0,"time":5,"catename":3})", "catename"},
        {R"({"id":1,"userid":"u","type":0,"time":5,"tagstr":["a"]})", "tagstr"},
        {R"({"id":1,"userid":"u","type":0,"time":5,"extra":"{broken"})", "extra"},
        {R"("bill")", "bill"},
    };
    for (const Broken& k : broken) {
        SCOPED_TRACE(k.map);
        // A try block is used instead of EXPECT_THROW so that the key carried by the error can be
        // checked too.
        try {
            ImportBill::fromJson(J(k.map));
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "read a broken bill";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.key(), QString::fromUtf8(k.key)) << e.what();
        }
    }
}

TEST(ImportPack, ReadsAPack) {
    const ImportPack p = *ImportPack::fromJson(J(R"({"id":"1700000000000123456","name":"May","time":1700000000,
        "count":2,"spend_count":1,"income_count":1,"transfer_count":null,"baoxiao_count":0,
        "new_accounts":[12,null,"Bank",3.5],"new_spend_cates":["Food"],"new_income_cates":[],"new_tags":["x"],
        "info":{"name":"may.csv"},
        "billlist":[{"id":1,"userid":"u","type":0,"time":5},{"id":2,"userid":"u","type":1,"time":6}]})"));
    EXPECT_EQ(p.id, 1700000000000123456LL);
    EXPECT_EQ(p.name, QStringLiteral("May"));
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.spend_count, 1);
    EXPECT_FALSE(p.transfer_count);
    // Names that arrive as numbers are turned into text and null entries are dropped, so four
    // items give three names.
    EXPECT_EQ(p.new_accounts, (QStringList{QStringLiteral("12"), QStringLiteral("Bank"), QStringLiteral("3.5")}));
    EXPECT_EQ(p.new_spend_cates, QStringList{QStringLiteral("Food")});
    EXPECT_TRUE(p.new_income_cates.isEmpty());
    ASSERT_TRUE(p.info);
    EXPECT_EQ(p.info->name, QStringLiteral("may.csv"));
    ASSERT_EQ(p.billlist.size(), 2);
    EXPECT_EQ(p.billlist[0].id, 1);
    EXPECT_EQ(p.billlist[1].type, 1);

    // An empty object is a valid pack with defaults, while JSON null, further down, is no pack at
    // all.
    const ImportPack empty = *ImportPack::fromJson(J("{}"));
    EXPECT_EQ(empty.id, -1);
    EXPECT_EQ(empty.count, 0);
    EXPECT_TRUE(empty.billlist.isEmpty());
    EXPECT_TRUE(empty.new_accounts.isEmpty());
    EXPECT_TRUE(empty.new_spend_cates.isEmpty());
    EXPECT_FALSE(empty.info);
    EXPECT_FALSE(empty.name);
    // For these keys null means the same as absent. The lists of new names differ: they may be
    // absent, but null is an error.
    EXPECT_TRUE(ImportPack::fromJson(J(R"({"billlist":null,"count":null,"info":null})"))->billlist.isEmpty());

    EXPECT_FALSE(ImportPack::fromJson(Json()));
    EXPECT_FALSE(ImportPackInfo::fromJson(Json()));
}

TEST(ImportPack, BrokenPacks) {
    struct Broken {
        const char* map;
        const char* key;
    };
    // One unreadable bill fails the whole pack; it is not skipped. The error carries the innermost
    // key, so a bill without a time reports "time" and not "billlist", and an item that is no
    // object reports "bill". Counts may be null but not text.
    const Broken broken[] = {
        {R"({"new_accounts":null})", "new_accounts"},
        {R"({"new_spend_cates":"Food"})", "new_spend_cates"},
        {R"({"new_tags":null})", "new_tags"},
        {R"({"billlist":[{"id":1,"userid":"u","type":0,"time":5},7]})", "bill"},
        {R"({"billlist":{"id":1}})", "billlist"},
        {R"({"billlist":[{"id":1,"userid":"u","type":0}]})", "time"},
        {R"({"count":"2"})", "count"},
        {R"({"baoxiao_count":"1"})", "baoxiao_count"},
        {R"({"name":5})", "name"},
        {R"({"info":"may.csv"})", "info"},
        {R"({"info":{"name":1}})", "name"},
    };
    for (const Broken& k : broken) {
        SCOPED_TRACE(k.map);
        try {
            ImportPack::fromJson(J(k.map));
            ADD_FAILURE() << "read a broken pack";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.key(), QString::fromUtf8(k.key)) << e.what();
        }
    }
}

}  // namespace
