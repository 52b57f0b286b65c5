// Repeat tasks, their data, schedules and end rules.
#include <gtest/gtest.h>

#include "bean/json_utils.h"
#include "support/json_text.h"
#include "bean/repeat_task.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Takes repeat tasks, with their nested data, schedule and end rule, from JSON to objects and
// back. A task has two written forms: toJson nests the data as a map, toDbJson stores it in the
// row as a text, and fromJson must read both to the same task. Comparing dumps pins the key order
// and the number format along with the values. A field of the wrong kind throws for a single task,
// while the list parser drops that item and keeps the rest.
const char* kFullTask =
    R"({"id":1700000000000123456,"userid":"u1","createtime":1700000000,"updatetime":1700000100,"type":2,)"
    R"("count":4,"status":1,"packid":1700000000000999999,"data":{"start":"2024-01-31",)"
    R"("end":{"date":"2024-12-31","count":0},"repeat":{"type":"month","value":["15","32"]},"cateid":null,)"
    R"("fromid":1700000000000000001,"targetid":1700000000000000002,"remark":"rent","images":["a.jpg"],)"
    R"("bookid":-1,"money":1500.5,"fee":2.0,"time":"09:30","category":null,"billflag":1,"tags":["t1"]}})";

TEST(RepeatTask, RoundTripsBothFormsInKeyOrder) {
    const Json full = J(kFullTask);
    const RepeatTask t = *RepeatTask::fromJson(full);
    // This id lies above 2^53 and is not a multiple of 256, the spacing of doubles at that size,
    // so a reader that went through a double would change it.
    EXPECT_EQ(t.taskId, 1700000000000123456LL);
    ASSERT_TRUE(t.data);
    EXPECT_EQ(t.data->fromid, 1700000000000000001LL);
    EXPECT_EQ(t.data->repeat.type, RepeatConfig::kMonth);
    EXPECT_EQ(t.toJson().dump(), full.dump());

    const Json row = t.toDbJson();
    // The row holds data as one string, and reading that row must lead back to the map form, key
    // for key.
    ASSERT_TRUE(row["data"].is_string());
    EXPECT_EQ(RepeatTask::fromJson(row)->toJson().dump(), full.dump());

    // Nested category as a map in both forms.
    RepeatTask withCate = t;
    // The full task has a null category, so this copy covers the nested object: a map in toJson,
    // and still readable after it went into the data text of the row.
    Category c(QStringLiteral("Rent"), 0);
    c.id = 9;
    withCate.data->category = c;
    EXPECT_TRUE(withCate.toJson()["data"]["category"].is_object());
    EXPECT_EQ(RepeatTask::fromJson(withCate.toDbJson())->data->category->id, 9);

    // The text "null" reads as no data, and toDbJson writes missing data as that same text, not as
    // a JSON null like the other empty fields.
    const RepeatTask bare = *RepeatTask::fromJson(J(R"({"type":0,"data":"null"})"));
    EXPECT_FALSE(bare.data);
    EXPECT_EQ(bare.toDbJson().dump(),
              R"({"id":null,"userid":null,"createtime":null,"updatetime":null,"type":0,"count":null,)"
              R"("status":null,"packid":null,"data":"null"})");
}

TEST(RepeatTask, DataDefaultsAndLenientAmounts) {
    // Amounts are lenient: the text "12.5" reads as 12.5, and "?" falls back to 0 without failing
    // the read.
    const RepeatTaskData d = *RepeatTaskData::fromJson(J(R"({"repeat":{"type":"day"},"money":"12.5","fee":"?"})"));
    EXPECT_EQ(d.money, 12.5);
    EXPECT_EQ(d.fee, 0);
    EXPECT_EQ(d.billflag, 0);
    EXPECT_FALSE(d.end);
    EXPECT_TRUE(d.repeat.value.isEmpty());
    // Defaults show up in the written form: a missing schedule value becomes an empty list, and
    // missing amounts become 0.0, while the other missing fields stay null, apart from billflag.
    EXPECT_EQ(d.toJson().dump(),
              R"({"start":null,"end":null,"repeat":{"type":"day","value":[]},"cateid":null,"fromid":null,)"
              R"("targetid":null,"remark":null,"images":null,"bookid":null,"money":12.5,"fee":0.0,"time":null,)"
              R"("category":null,"billflag":0,"tags":null})");
    EXPECT_FALSE(RepeatTaskData::fromJson(Json()));
}

TEST(RepeatTask, WrongKindsFailTheRead) {
    // Outside the amounts nothing is converted: type "2" or bookid "-1" fails even though the text
    // holds a number. An empty data map also differs from no data, because data that is present
    // needs a repeat, and a repeat needs a type.
    const char* broken[] = {
        R"({})",  // no type
        R"({"type":null})",
        R"({"type":"2"})",
        R"({"type":1,"status":"1"})",
        R"({"type":1,"userid":7})",
        R"({"type":1,"data":{}})",  // no repeat
        R"({"type":1,"data":{"repeat":null}})",
        R"({"type":1,"data":{"repeat":{"value":[]}}})",  // no schedule type
        R"({"type":1,"data":{"repeat":{"type":"week","value":"1"}}})",
        R"({"type":1,"data":{"repeat":{"type":"day"},"end":"2024-01-01"}})",
        R"({"type":1,"data":{"repeat":{"type":"day"},"end":{"count":"3"}}})",
        R"({"type":1,"data":{"repeat":{"type":"day"},"bookid":"-1"}})",
        R"({"type":1,"data":{"repeat":{"type":"day"},"start":20240101}})",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RepeatTask::fromJson(J(text)), JsonReadError);
    }
}

TEST(RepeatTask, ScheduleValuesAndEndRules) {
    // Numbers inside the value list become texts, so 15 and "15" read alike, whereas a value that
    // is no list at all was refused above.
    EXPECT_EQ(RepeatConfig::fromJson(J(R"({"type":"month","value":[15,32]})")).value, QStringList({"15", "32"}));
    EXPECT_EQ(RepeatConfig::fromJson(J(R"({"type":"week","value":null})")).value, QStringList());
    EXPECT_EQ(RepeatConfig::fromJson(J(R"({"type":"year","value":["1-31","12-1"]})")).toJson().dump(),
              R"({"type":"year","value":["1-31","12-1"]})");

    struct Case {
        const char* map;
        int count;
        bool byDate;
    };
    // A rule ends by date only when the date is a non-empty text. A missing or null count reads as
    // 0, so {"date":""} with count 0 sets neither kind of end.
    const Case cases[] = {
        {R"({"date":"","count":0})", 0, false},
        {R"({"date":null})", 0, false},
        {R"({"date":"2024-12-31","count":null})", 0, true},
        {R"({"count":5})", 5, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.map);
        const RepeatEnd e = *RepeatEnd::fromJson(J(k.map));
        EXPECT_EQ(e.count, k.count);
        EXPECT_EQ(e.byDate(), k.byDate);
    }
    EXPECT_FALSE(RepeatEnd::fromJson(Json()));
}

TEST(RepeatTask, ListParserDropsBrokenItems) {
    RepeatTaskListParser parser;
    // Item 2 has a text as its type and fails its own read; the result is still ok, and items 1
    // and 3 keep their order.
    const auto r = parser.parse(J(R"({"list":[{"id":1,"type":0},{"id":2,"type":"x"},{"id":3,"type":1}]})"));
    ASSERT_TRUE(r.ok());
    // Fatal on purpose, since the lines below index the list.
    ASSERT_EQ(r.value->size(), 2);
    EXPECT_EQ(r.value->at(0).taskId, 1);
    EXPECT_EQ(r.value->at(1).taskId, 3);
}

}  // namespace
