// A pull page read as its reply's text is read gives what the tree of the
// whole reply gives: the same bills, the same unreadable items with the
// same raw text and error, the same page fields and the same errors, for
// the plain bills a server sends and for every odd shape around them.
#include <gtest/gtest.h>

#include <string>

#include "bean/json_utils.h"
#include "core/network/parser/sync_result_pull_parser.h"
#include "core/network/reply_envelope_reader.h"

namespace {

using json_utils::Json;

// Everything a read gives, as one text.
std::string describe(const ParsedReply& parsed) {
    // The error text is part of the comparison, so both readings must fail with the same words and
    // not merely both fail.
    if (parsed.error) return "error: " + parsed.error->toStdString();
    // The pointer form of any_cast gives null on a type mismatch where the reference form would
    // throw. "no result" thus means the data holds another type, and "none" means the right type
    // with an empty optional.
    const auto* result = std::any_cast<std::optional<SyncResultPull>>(&parsed.data);
    if (!result) return "no result";
    if (!*result) return "none";
    const SyncResultPull& page = **result;
    Json out = Json::object();
    // The key is left out when the list is unset and written as [] when it is empty, so the two
    // states give different texts. The same holds for deletes and categories below.
    if (page.changes) {
        out["changes"] = Json::array();
        for (const Bill& bill : *page.changes) {
            // The flag sits beside the bill's own members so that a bill without images and one
            // with an empty list still compare as different.
            Json b = bill.toJson();
            // toJson writes none and an empty list of images alike.
            b["images given"] = bill.images.has_value();
            out["changes"].push_back(std::move(b));
        }
    }
    if (page.deletes) out["deletes"] = Json(std::vector<qint64>(page.deletes->begin(), page.deletes->end()));
    if (page.categories) {
        out["categories"] = Json::array();
        for (const Category& category : *page.categories) out["categories"].push_back(category.toJson());
    }
    out["bookid"] = page.params.bookId;
    out["pageoffset"] = page.params.pageOffset;
    out["hasmore"] = page.params.hasMore;
    out["count"] = page.params.count;
    out["pagesign"] = json_utils::nullable(page.params.pageSign);
    // The text "none" marks an unset value. It cannot be mistaken for a real one that is a map,
    // and a null stays visible as null.
    out["lasttimes"] = page.params.lastTimes ? *page.params.lastTimes : Json("none");
    out["unreadable"] = Json::array();
    for (const UnreadablePullItem& item : page.unreadable)
        out["unreadable"].push_back({item.raw.toStdString(), item.error.toStdString(),
                                     item.bookId ? Json(*item.bookId) : Json("none")});
    return out.dump();
}

// The reply read through its tree, as replies without a reader of their
// own are read.
std::string viaTree(const std::string& text) {
    // Data that is absent and data that is null both reach the parser as a null Json, so this path
    // treats them alike.
    const Json reply = Json::parse(text);
    SyncResultPullParser parser;
    return describe(parser.parseReply(reply.contains("data") ? reply["data"] : Json()));
}

// The reader comes first because the envelope's constructor walks the text and hands it the data
// as it goes. Only then does finish() give the result. A reply without data has given the reader
// nothing, so the parser gets a null Json, just as viaTree does for such a reply.
std::string viaStream(const std::string& text) {
    SyncResultPullParser parser;
    const std::unique_ptr<ReplyDataReader> reader = parser.streamReader();
    const ReplyEnvelopeReader envelope(text, *reader);
    return describe(envelope.hasData() ? reader->finish() : parser.parseReply(Json()));
}

// The text of rest follows a comma, so it must hold at least one member. Since it is spliced in
// unparsed, it may name "changes" again, which is how the cases with a repeated key are built.
std::string page(const std::string& changes, const std::string& rest = R"("deletes":[],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1)") {
    return R"({"ec":200,"em":"","data":{"changes":)" + changes + "," + rest + "}}";
}

// A bill as the server writes it, with one member replaced (or, for a
// member not there, added at the end).
std::string serverBill(const std::string& key = "", const std::string& value = "") {
    Json bill = Json::parse(R"({"id":5000001,"userid":"20002","bookid":-1,"type":0,"remark":"lunch with the team 1",
        "money":10.37,"status":1,"cateid":null,"time":1772499400,"createtime":1772499400,"updatetime":1772499400,
        "assetid":-1,"fromid":-1,"targetid":-1,"descinfo":null,"category":null,"extra":null,"fromact":null,
        "targetact":null,"packid":-1,"platform":0,"username":null,"bookname":null,"images":null})");
    std::string text = bill.dump();
    if (key.empty()) return text;
    if (bill.contains(key)) {
        bill[key] = nullptr;
        text = bill.dump();
        // Setting the member to null first gives a known text to look for. With key "id" and value
        // "5000001.0", the text "id":null becomes "id":5000001.0. The opening quote in the search
        // keeps it from matching inside "userid", and dump() without an indent writes no space
        // after the colon.
        const std::string member = "\"" + key + "\":null";
        return text.replace(text.find(member), member.size(), "\"" + key + "\":" + value);
    }
    // A key that is not there goes in at the end: the closing brace is cut off, the member is
    // added after a comma, and the brace is put back.
    text.pop_back();
    return text + ",\"" + key + "\":" + value + "}";
}

TEST(SyncResultPullStreamTest, EachBillReadsAsItsTreeReads) {
    // No case states its expected outcome: the tree's reading is the measure, whether it gives a
    // bill or an unreadable item. Several numbers sit on type limits. 9223372036854775807 is the
    // largest qint64 and 18446744073709551615 the largest unsigned 64-bit value, while 2147483648
    // and -2147483649 lie one step outside a 32-bit int.
    const std::vector<std::string> items = {
        serverBill(),
        // Required members missing or of another kind.
        R"({"id":1,"type":0,"money":1.5,"status":1,"time":100})",
        R"({"userid":"u","type":0,"money":1.5,"status":1,"time":100})",
        R"({"id":1,"userid":"u","type":0,"money":1.5,"status":1})",
        serverBill("id", R"("5000001")"), serverBill("id", "5000001.0"), serverBill("id", "18446744073709551615"),
        serverBill("id", "9223372036854775807"), serverBill("id", "-9223372036854775808"),
        serverBill("userid", "20002"), serverBill("userid", "null"),
        serverBill("type", "2147483648"), serverBill("type", "-2147483649"), serverBill("type", "1.0"),
        serverBill("status", R"("1")"), serverBill("time", "true"),
        serverBill("money", "12"), serverBill("money", "18446744073709551615"), serverBill("money", R"("12.5")"),
        serverBill("money", "1e308"), serverBill("money", "-0.0"), serverBill("money", "null"),
        // Optional members in every kind.
        serverBill("bookid", R"("7")"), serverBill("bookid", R"(" 7 ")"), serverBill("bookid", R"("x7")"),
        serverBill("bookid", "3.0"), serverBill("bookid", "3.5"), serverBill("bookid", "18446744073709551615"),
        serverBill("bookid", "7"),
        serverBill("remark", R"("")"), serverBill("remark", "5"), serverBill("remark", R"("caf\u00e9 \ud83d\ude00 \"q\" \\ \n")"),
        serverBill("cateid", "12"), serverBill("cateid", "-1"), serverBill("cateid", R"("12")"),
        serverBill("cateid", "18446744073709551615"),
        serverBill("createtime", "1.5e9"), serverBill("createtime", R"("123")"), serverBill("createtime", "false"),
        serverBill("createtime", "1e300"), serverBill("updatetime", "[]"),
        serverBill("assetid", "3"), serverBill("assetid", "3.0"), serverBill("fromid", R"("3")"),
        serverBill("targetid", "{}"), serverBill("packid", "9"),
        serverBill("platform", "120"), serverBill("platform", "2147483648"), serverBill("platform", R"("1")"),
        serverBill("descinfo", R"("d")"), serverBill("fromact", R"("a")"), serverBill("targetact", "1"),
        serverBill("username", R"("Ann")"), serverBill("bookname", R"("Home")"),
        // Nested data, given as maps, lists and texts.
        serverBill("extra", R"({"flag":1,"tags":["t1"],"curr":{"s":"USD"}})"),
        serverBill("extra", R"("{\"flag\":2}")"), serverBill("extra", R"("")"), serverBill("extra", R"(" ")"),
        serverBill("extra", "[]"), serverBill("extra", "[1]"), serverBill("extra", R"("{broken")"),
        serverBill("extra", "7"),
        serverBill("category", R"({"id":5,"name":"Food","type":0})"), serverBill("category", "[]"),
        serverBill("category", "{}"), serverBill("category", "3"),
        serverBill("images", "[]"), serverBill("images", R"(["a",null,"b"])"), serverBill("images", R"("[\"a\"]")"),
        serverBill("images", R"("")"), serverBill("images", "5"), serverBill("images", "[1]"),
        serverBill("images", R"({"a":1})"),
        // Keys the reading does not know, repeated keys, another order.
        serverBill("note", R"({"deep":[[{"x":[1,2,{"y":null}]}]]})"), serverBill("note", "1"),
        R"({"id":1,"id":2,"userid":"u","type":0,"money":1.5,"status":1,"time":100})",
        R"({"id":1,"userid":"u","type":0,"money":1.5,"status":1,"time":100,"remark":"a","remark":null})",
        R"({"id":1,"userid":"u","type":0,"money":1.5,"status":1,"time":100,"extra":{"flag":1},"extra":null})",
        R"({"id":1,"userid":"u","type":0,"money":1.5,"status":1,"time":100,"x":1,"x":[2]})",
        R"({"time":100,"status":1,"money":1.5,"type":0,"userid":"u","id":1,"remark":"r","bookid":"3"})",
        R"({"images":null,"id":1,"userid":"u","type":0,"money":1.5,"status":1,"time":100})",
        R"({"id":1,"userid":"u","type":0,"money":1.5,"status":1,"time":100,"":null})",
        // Items that are no map.
        "null", "5", R"("bill")", "[]", R"([{"id":1}])", "{}", "true",
    };
    // Each item first gets a page of its own, so a difference points to one item, and the trace
    // prints it.
    for (const std::string& item : items) {
        SCOPED_TRACE(item);
        const std::string text = page("[" + item + "]");
        EXPECT_EQ(viaStream(text), viaTree(text));
    }
    // The server's bills take the reading without a tree: that is the
    // reading compared here.
    const Json server = Json::parse(serverBill());
    // Equal results do not tell which reading produced them. This check makes sure that the
    // members of an unchanged server bill, handed over as key and value pairs, are accepted by
    // fromPlainMembers and give a bill.
    Bill::PlainMembers members;
    for (const auto& [key, value] : server.items()) members.emplace_back(key, value);
    ASSERT_TRUE(Bill::fromPlainMembers(members).has_value());
    // All of them in one page, in order.
    std::string all;
    // Joining the items puts good bills, odd members and non-maps next to each other. A reader
    // that carried state from one item into the next, such as a member left over from an earlier
    // bill, would differ here even though every item passed alone.
    for (const std::string& item : items) all += (all.empty() ? "" : ",") + item;
    EXPECT_EQ(viaStream(page("[" + all + "]")), viaTree(page("[" + all + "]")));
}

TEST(SyncResultPullStreamTest, EachPageReadsAsItsTreeReads) {
    const std::string bill = serverBill();
    // Where "changes" is repeated, page() writes the first one and the rest argument brings the
    // second. The pairs cover a list followed by null, null followed by a list, a list followed by
    // a map, and two bills followed by an empty list, so bills already read must give way to what
    // comes later. The page offset 4294967296 is 2^32: cut to 32 bits it would be 0 and look like
    // a first page.
    const std::vector<std::string> replies = {
        page("[]"), page("null"), page("{}"), page(R"("x")"), page("5"), page("[[]]"),
        // "changes" given twice: the later one counts.
        page("[" + bill + "]", R"("changes":null,"deletes":[],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1)"),
        page("null", R"("changes":[)" + bill + R"(],"deletes":[],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1)"),
        page("[" + bill + "]", R"("changes":{"a":1},"deletes":[],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1)"),
        page("[" + bill + "," + bill + "]", R"("changes":[],"deletes":[],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1)"),
        // The page's other members.
        page("[" + bill + "]", R"("bookid":-1,"pageoffset":0,"hasmore":0,"count":1)"),
        page("[]", R"("deletes":[1,2,3],"bookid":7,"pageoffset":300,"hasmore":1,"count":3,"pagesign":"7_300_1","lasttimes":{"7":1772500000,"-1":1})"),
        page("[]", R"("deletes":[1,"2"],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1)"),
        page("[]", R"("deletes":{},"bookid":-1,"pageoffset":0,"hasmore":0,"count":1)"),
        page("[]", R"("deletes":[],"categories":[{"id":5,"name":"Food","type":0},7,{"id":"x"}],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1)"),
        page("[]", R"("deletes":[],"bookid":"-1","pageoffset":0,"hasmore":0,"count":1)"),
        page("[]", R"("deletes":[],"bookid":-1,"pageoffset":4294967296,"hasmore":0,"count":1)"),
        page("[]", R"("deletes":[],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1,"pagesign":5)"),
        page("[]", R"("deletes":[],"bookid":-1,"pageoffset":0,"hasmore":0,"count":1,"lasttimes":[1])"),
        page("[]", R"("deletes":[],"bookid":-1,"bookid":3,"pageoffset":0,"hasmore":0,"count":1,"extra":{"a":[{"b":{}}]})"),
        // The data itself of every kind, given twice, or not at all.
        R"({"ec":200,"em":"","data":null})", R"({"ec":200,"em":"","data":[]})", R"({"ec":200,"em":"","data":[1]})",
        R"({"ec":200,"em":"","data":{}})", R"({"ec":200,"em":"","data":5})", R"({"ec":200,"em":"","data":"x"})",
        R"({"ec":200,"em":""})",
        R"({"data":{"changes":[)" + bill + R"(]},"ec":200,"data":{"changes":[],"deletes":[],"bookid":1,"pageoffset":0,"hasmore":0,"count":0}})",
        R"({"data":{"changes":[)" + bill + R"(],"deletes":[],"bookid":1,"pageoffset":0,"hasmore":0,"count":1},"ec":200,"data":null})",
    };
    // The trace prints the whole reply, since the two descriptions alone may not show which case
    // differs.
    for (const std::string& text : replies) {
        SCOPED_TRACE(text);
        EXPECT_EQ(viaStream(text), viaTree(text));
    }
}

// The envelope as the tree of the whole reply has it.
std::string envelopeViaTree(const std::string& text) {
    // Parsing stays inside the try because malformed text is part of what is compared: the
    // exception becomes text like any other outcome.
    try {
        const Json reply = Json::parse(text);
        // This test comes before the member lookups because contains() is false for a list or a
        // number. Without it such a reply would look like a map that lacks all three members.
        if (!reply.is_object()) return "not an object";
        // The code and message are dumped, not converted, so the text "200" keeps its quotes and
        // differs from the number 200. For the data only its presence counts, written as 1 or 0.
        return "ec=" + (reply.contains("ec") ? reply["ec"].dump() : "none") +
               " em=" + (reply.contains("em") ? reply["em"].dump() : "none") + " data=" + std::to_string(reply.contains("data"));
    } catch (const Json::exception& e) {
        return "error: " + json_utils::describeError(e).toStdString();
    }
}

std::string envelopeViaStream(const std::string& text) {
    SyncResultPullParser parser;
    // The envelope needs a reader for the data even though this function never calls finish().
    // What the data holds is left out of the comparison, but a syntax fault inside it still
    // counts.
    const std::unique_ptr<ReplyDataReader> reader = parser.streamReader();
    try {
        // The constructor reads the text, so it has to stand inside the try for a fault in the
        // text to be caught and described.
        const ReplyEnvelopeReader reply(text, *reader);
        if (!reply.isObject()) return "not an object";
        // The code and message are tested before they are dereferenced, because a reply may lack
        // either. The format must match envelopeViaTree letter for letter, as the two texts are
        // compared directly.
        return "ec=" + (reply.ec() ? reply.ec()->dump() : "none") + " em=" + (reply.em() ? reply.em()->dump() : "none") +
               " data=" + std::to_string(reply.hasData());
    } catch (const Json::exception& e) {
        return "error: " + json_utils::describeError(e).toStdString();
    }
}

TEST(SyncResultPullStreamTest, TheEnvelopeAndItsFaultsReadAsTheTreeReads) {
    const std::vector<std::string> replies = {
        R"({"ec":200,"em":"","data":null})", R"({"ec":500,"em":"no","data":{"changes":[1]}})",
        R"({"ec":200,"ec":401,"em":"a","em":{"b":[1]}})", R"({"em":"x"})", R"({"ec":"200"})", R"({"ec":[200]})",
        R"({"ec":4294967496})", R"({"other":{"ec":1},"ec":200})", R"({})", R"([{"ec":200}])", "200", R"("ec")", "null",
        // Not JSON: the same fault at the same byte.
        "", R"({"ec":200,)", R"({"ec":200,"data":{"changes":[{"id":1,}]}})", R"({"ec":200} x)", R"({"ec":1e999})",
        R"({"ec":200,"data":{"changes":[{"remark":"\ud800"}]}})", "{\"ec\":200,\"em\":\"\xff\"}", R"({"ec":200,"data":[)",
    };
    for (const std::string& text : replies) {
        SCOPED_TRACE(text);
        // The described error is compared whole, so the streamed reading has to report a fault in
        // the same words as the full parse.
        EXPECT_EQ(envelopeViaStream(text), envelopeViaTree(text));
    }
}

}  // namespace
