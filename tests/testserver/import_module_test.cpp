// zelto-server's import: the readers of each kind of file on small files
// made here, the header found below a statement's preamble, the refusals
// that name the row and column and keep nothing, the duplicate file, and
// the bills, categories and accounts that a kept pack makes and its
// deletion takes away; and an export of ours read back column by column.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QUrl>
#include <QUuid>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "bean/tag.h"
#include "export/csv_exporter.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/import_fixtures.h"
#include "support/qt_printers.h"
#include "support/server_outbox.h"
#include "support/test_home.h"
#include "support/test_server.h"
#include "support/test_signing.h"
#include "utils/device_utils.h"

namespace {

using json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<QString, QString>>;
using import_fixtures::Sheet;

// The mark is a literal of its own and is joined to the text at run time, so that the last hex
// escape cannot take in a first letter of the text that is a hex digit. The text ends at its first
// NUL, so this serves text files only.
QByteArray utf8Bom(const char* text) { return QByteArray("\xEF\xBB\xBF") + QByteArray(text); }

// Our own export's header and rows, as the exporter writes them.
const char* const kOwnHeader =
    "ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,账单标记,标签,账单图片,关联账单";

// Each row is put after a line end, so the file ends without one and a call with no rows gives the
// header alone, which the server refuses as holding no bills. The header is row 1 of the file: the
// first row passed here is row 2 in the server's messages, the second is row 3.
QByteArray ownExport(std::initializer_list<const char*> rows) {
    QByteArray out = utf8Bom(kOwnHeader);
    for (const char* row : rows) out += QByteArray("\r\n") + row;
    return out;
}

// One server process serves the whole suite, and each test starts from a reset of its data. The
// helpers are static and talk to whatever server `_server` points at, which the time zone test
// uses to send them to another process for a moment. Apart from uploads that pass another uid,
// they act as user 7, so a test sees only what that user has.
class ImportModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }
    // A fatal failure here keeps gtest from running the test's body, so no test goes on against a
    // server that did not start or still holds an earlier test's data.
    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
    }
    // The path must have the form "controller/action", because its two parts are indexed and go
    // into the signed headers. Keys and values are percent-encoded, so JSON, "&", "=" and Chinese
    // text in a value arrive whole. The language header asks for Chinese; a test that wants
    // English answers has to build its request itself.
    static json post(const char* path, const Fields& fields) {
        QByteArray body;
        for (const auto& [key, value] : fields) {
            if (!body.isEmpty()) body += '&';
            body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        const QStringList parts = QString::fromLatin1(path).split(QLatin1Char('/'));
        auto headers = test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8());
        headers.append(qMakePair(QByteArray("Clang"), QByteArray("zh_CN")));
        const auto reply = _server->call("POST", QString::fromLatin1(path), body, headers);
        // With exceptions switched off, an answer that is not JSON becomes a discarded value
        // instead of throwing here. Looking up a key in that value throws, so the test fails at
        // the first field it reads.
        return json::parse(reply.body.toStdString(), nullptr, false);
    }
    // Uploads the bytes as the user's import file; gives its key.
    static QString upload(const QByteArray& bytes, const QString& uid = QStringLiteral("7")) {
        // The token is made for one uid, and the server ties the upload to that user: the same
        // bytes sent with uid 8 are not found when user 7 submits their key.
        const json token = post("common/uploadtoken", {{"uid", uid}, {"dt", "3"}});
        // A fresh random key for each call lets a test upload the same bytes twice as two separate
        // files. A duplicate is therefore never recognised by its key, only by what the file
        // holds.
        const QString key = QStringLiteral("importfile/") + QUuid::createUuid().toString(QUuid::Id128);
        const QByteArray auth = "UpToken " + QByteArray::fromStdString(token["data"]["v"].get<std::string>());
        const auto stored = _server->call("POST", QStringLiteral("storage/upload?key=") + key, bytes,
                                          {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}});
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a QString cannot do. A refused upload is reported here and the key is still
        // returned.
        EXPECT_EQ(stored.status, 200) << stored.body.toStdString();
        return key;
    }
    // Submits an uploaded file for a preview and changes none of the user's bills; `confirm` does
    // that. The file name is sent as a full Windows path so that the tests can check that the pack
    // is called just "bills.csv". An account is sent only when its id is above 0, so the default
    // -1 means that no account is linked.
    static json submit(const QString& key, int platform, qint64 book = -1, qint64 asset = -1) {
        Fields fields{{"uid", "7"}, {"bookid", QString::number(book)}, {"v", key},
                      {"pt", QString::number(platform)}, {"filename", "C:\\Users\\me\\bills.csv"}};
        if (asset > 0) fields.emplace_back("assetid", QString::number(asset));
        return post("import/submitfile", fields);
    }
    // The answer to a preview. "true" and "1" keep the pack, "false" and "0" discard it, and other
    // texts such as "yes" or "2" get 400 and leave the pack waiting for a proper answer.
    static json confirm(qint64 pack, const char* v) {
        return post("import/confirmresult", {{"uid", "7"}, {"v", v}, {"did", QString::number(pack)}});
    }
    // The user's synchronised bills by id, and the deleted ids.
    static std::pair<std::map<qint64, json>, std::vector<qint64>> pulled() {
        // Keyed by bill id, so a bill that came in two pages would count once, with its later
        // state. The empty `lasttimes` goes with every request, so each call reads the user's
        // bills from the beginning and does not depend on an earlier call.
        std::map<qint64, json> out;
        std::vector<qint64> deleted;
        qint64 book = -1, offset = 0;
        std::optional<std::string> sign;
        // Follows the server's paging: the book, offset and sign of one answer are the start of
        // the next request, until `hasmore` is no longer 1. The bound of 50 pages only keeps a
        // server that always reports more from hanging the test.
        for (int page = 0; page < 50; ++page) {
            Fields fields{{"uid", "7"}, {"bookid", QString::number(book)}, {"lasttimes", "{}"},
                          {"pageoffset", QString::number(offset)}};
            if (sign) fields.emplace_back("pagesign", QString::fromStdString(*sign));
            const json reply = post("syncv2/pull", fields);
            if (reply.value("ec", 0) != 200) break;
            const json& data = reply["data"];
            for (const json& change : data["changes"]) out[change["id"].get<qint64>()] = change;
            for (const json& id : data["deletes"]) deleted.push_back(id.get<qint64>());
            if (data["hasmore"] != 1) break;
            book = data["bookid"].get<qint64>();
            offset = data["pageoffset"].get<qint64>();
            // The sign belongs to one page. When an answer carries none, the old one must be
            // dropped and not sent again with the new offset.
            sign = data.contains("pagesign") ? std::optional(data["pagesign"].get<std::string>()) : std::nullopt;
        }
        return {out, deleted};
    }
    static json categories() {
        // The list is returned by value, which copies it out of the answer before that temporary
        // is gone. Callers can loop over the result directly for the same reason.
        return post("category/listv2", {{"uid", "7"}, {"bookid", "-1"}})["data"]["list"];
    }
    static json assets() { return post("asset/list", {{"uid", "7"}, {"status", "0"}})["data"]["list"]; }
    // Looks at both levels of the tree, top categories and their sublists, by the bare name. "猫粮"
    // is found under "宠物" without naming the parent.
    static bool hasCategory(const json& tree, const std::string& name) {
        for (const json& top : tree) {
            if (top["name"] == name) return true;
            for (const json& sub : top["sublist"])
                if (sub["name"] == name) return true;
        }
        return false;
    }
    // Static, since the set-up of the suite runs before any fixture object exists and all tests
    // share the process.
    static std::unique_ptr<TestServer> _server;
};

std::unique_ptr<TestServer> ImportModuleTest::_server;

// Each kind of file the server reads, and what its pack shows.
struct ReadCase {
    const char* name;
    int platform;
    QByteArray bytes;
    // The three kinds need not add up to `count`: a refund is a bill of the pack that none of them
    // counts, as the first platform's statement shows further down.
    int count, spend, income, transfer;
    // The first bill of the preview.
    double money;
    int type;
    const char* time;  // local time, yyyy-MM-dd HH:mm:ss
    // The subcategory where the row has one, otherwise the category: "餐饮" with "早餐" shows as "早餐",
    // while "宠物" alone shows as "宠物".
    const char* catename;
    const char* remark;
    // Names that must be among the new spending categories. Others may be there too, so an empty
    // list checks nothing.
    std::vector<std::string> newSpendCates;
    // Compared as a whole and in order, unlike the categories: the accounts stand in the order in
    // which the file first names them.
    std::vector<std::string> newAccounts;
};

// The encoding is asked for by name, because Qt's own list of encodings has no GB18030. GB18030
// extends GBK, so this also makes the statements that a platform writes in GBK.
QByteArray gb18030(const char* text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(QString::fromUtf8(text));
}

std::vector<ReadCase> readCases() {
    std::vector<ReadCase> cases;
    // Row 2 has a comma, doubled quotes and a line break inside one quoted cell, so a reader that
    // splits by lines or commas would miscount everything after it. Row 3 has the guarded formula
    // text. Row 4 has an amount in exponent form, a coupon and two marks joined by "&". Row 5 is a
    // transfer with a fee. That makes two spendings, one income and one transfer.
    cases.push_back({"our export, quoted cells and the formula guard", 1,
                     ownExport({"zt101,2024-03-05 08:30:00,餐饮,早餐,支出,12.0,CNY,现金,,\"milk, \"\"fresh\"\"\r\nand bread\",,,,me,,a#b,,",
                                "zt102,2024-03-06 09:00:00,工资,,收入,5000.0,CNY,招商银行,,'=1+2,,,,me,nc,,,",
                                "zt103,2024-03-07 10:00:00,其它,,支出,1e+21,CNY,,,,,,5.0,,nc&nb,,,",
                                "zt104,2024-03-08 11:00:00,,,转账,300.0,CNY,招商银行,现金,,,2.5,,,,,,"}),
                     4, 2, 1, 1, 12.0, 0, "2024-03-05 08:30:00", "早餐", "milk, \"fresh\"\r\nand bread",
                     {}, {"现金", "招商银行"}});
    // Covers looser writing: tabs between the cells, dates with slashes and unpadded numbers, a
    // time without seconds, a date without any time, and a thousands comma, so that "1,234.50" is
    // read as 1234.5. The category "理财" belongs to an income row and is therefore not expected
    // among the new spending categories.
    cases.push_back({"a GB18030 file separated by tabs", 2,
                     gb18030("日期\t类型\t金额\t分类\t账户\t备注\n2024/3/9 12:05\t支出\t1,234.50\t宠物\t钱包\t猫粮\n"
                             "2024/3/10\t收入\t20\t理财\t钱包\t\n"),
                     2, 1, 1, 0, 1234.5, 0, "2024-03-09 12:05:00", "宠物", "猫粮", {"宠物"}, {"钱包"}});
    // Four rows follow the header and two come in. The transfer marked "不计收支" and the closed
    // purchase are left out, which leaves 25.00 spent and 300.00 received. The remark joins the
    // other party and the goods, "面馆" and "牛肉面". The account "花呗" appears only on the closed row,
    // so it must not be among the new accounts.
    cases.push_back({"a payment statement below its preamble", 66,
                     utf8Bom("支付宝交易记录明细查询\r\n账号:[someone@example.com]\r\n"
                             "起始日期:[2024-03-01 00:00:00]    终止日期:[2024-04-01 00:00:00]\r\n"
                             "---------------------------------交易记录明细列表------------------------------------\r\n"
                             "交易时间,交易分类,交易对方,商品说明,收/支,金额,收/付款方式,交易状态,备注\r\n"
                             "2024-03-11 18:20:00\t,餐饮美食,面馆,牛肉面,支出,¥25.00,余额宝,交易成功,\r\n"
                             "2024-03-12 09:00:00\t,转账红包,朋友,转账,不计收支,100.00,余额,交易成功,\r\n"
                             "2024-03-13 10:00:00\t,日用百货,超市,纸巾,支出,8.80,花呗,交易关闭,\r\n"
                             "2024-03-14 11:00:00\t,收入,公司,报销款,收入,300.00,余额,交易成功,\r\n"
                             "------------------------------------------------------------------------------------\r\n"
                             "共3笔记录\r\n"),
                     2, 1, 1, 0, 25.0, 0, "2024-03-11 18:20:00", "餐饮美食", "面馆 牛肉面", {"餐饮美食"}, {"余额宝", "余额"}});
    // A date cell is a count of days with the time as its fraction: 45371 is 2024-03-20 and .5 is
    // noon. A "/" stands for an empty cell, so the second row names no account and "零钱" stays the
    // only new one.
    cases.push_back({"an xlsx workbook with shared strings and dates", 102,
                     import_fixtures::xlsxOf(Sheet{
                         {"微信支付账单明细"},
                         {"微信昵称：[someone]"},
                         {"交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "支付方式", "当前状态", "交易单号", "备注"},
                         {import_fixtures::Cell(45371.5, true), "商户消费", "咖啡店", "拿铁", "支出", "¥32.00", "零钱", "支付成功", "42", "/"},
                         {import_fixtures::Cell(45372.25, true), "转账", "朋友", "/", "收入", "¥50.00", "/", "已存入零钱", "43", "/"},
                     }),
                     2, 1, 1, 0, 32.0, 0, "2024-03-20 12:00:00", "商户消费", "咖啡店 拿铁", {"商户消费"}, {"零钱"}});
    // The same day count as in the xlsx case, with .75 for 18:00. The amount is a number cell and
    // not text, and the row has both a category and a subcategory, of which the preview shows
    // "打车".
    cases.push_back({"an xls workbook", 2,
                     import_fixtures::xlsOf(Sheet{
                         {"时间", "类型", "金额", "分类", "二级分类", "账户"},
                         {import_fixtures::Cell(45371.75, true), "支出", import_fixtures::Cell(66.6), "交通", "打车", "信用卡"},
                         {"2024-03-20 08:00:00", "收入", import_fixtures::Cell(10.0), "兼职", "", "信用卡"},
                     }),
                     2, 1, 1, 0, 66.6, 0, "2024-03-20 18:00:00", "打车", "", {}, {"信用卡"}});
    return cases;
}

TEST_F(ImportModuleTest, ReadsEachKindOfFileIntoItsPack) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        // Without this a case would run beside the pack that the case before it left waiting.
        ASSERT_TRUE(_server->reset());
        const json reply = submit(upload(c.bytes), c.platform);
        ASSERT_EQ(reply["ec"], 200) << reply.dump();
        const json& pack = reply["data"]["pack"];
        EXPECT_EQ(pack["count"], c.count);
        EXPECT_EQ(pack["spend_count"], c.spend);
        EXPECT_EQ(pack["income_count"], c.income);
        EXPECT_EQ(pack["transfer_count"], c.transfer);
        EXPECT_EQ(pack["name"], "bills.csv");
        EXPECT_EQ(pack["info"]["name"], "bills.csv");
        ASSERT_EQ(pack["billlist"].size(), size_t(c.count));
        const json& first = pack["billlist"][0];
        EXPECT_EQ(first["money"], c.money);
        EXPECT_EQ(first["type"], c.type);
        // The expected second is worked out in this process's time zone, so it matches only while
        // the server reads the file in the same zone.
        EXPECT_EQ(first["time"], QDateTime::fromString(QString::fromLatin1(c.time), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                      .toSecsSinceEpoch());
        EXPECT_EQ(first.value("catename", std::string()), c.catename);
        // A bill without a remark may carry null here. It is taken as empty text, which is how the
        // xls case expects it.
        EXPECT_EQ(first["remark"].is_string() ? first["remark"].get<std::string>() : std::string(), c.remark);
        // The list may hold more names than the case gives, such as a parent beside its child, so
        // each name is looked for on its own.
        for (const std::string& name : c.newSpendCates)
            EXPECT_NE(std::find(pack["new_spend_cates"].begin(), pack["new_spend_cates"].end(), name),
                      pack["new_spend_cates"].end())
                << name << " in " << pack["new_spend_cates"].dump();
        std::vector<std::string> accounts;
        for (const json& name : pack["new_accounts"]) accounts.push_back(name.get<std::string>());
        EXPECT_EQ(accounts, c.newAccounts);
    }
}

// Reads the first of the read cases again and checks the columns that the common test does not
// look at. `bills[0]` is row 2 of the file, since the header is row 1.
TEST_F(ImportModuleTest, OurExportComesBackWithEveryColumnItKeeps) {
    const json reply = submit(upload(readCases()[0].bytes), 1);
    ASSERT_EQ(reply["ec"], 200) << reply.dump();
    const json& bills = reply["data"]["pack"]["billlist"];
    ASSERT_EQ(bills.size(), 4u);
    EXPECT_EQ(bills[0]["tagstr"], "a#b");
    EXPECT_EQ(bills[0]["fromact"], "现金");
    // The guard before a formula-like text is taken off again.
    EXPECT_EQ(bills[1]["remark"], "=1+2");
    // The marks are bits: "nc" alone gives 1 here, and "nc&nb" on the next bill gives 3, so "nb"
    // adds 2.
    EXPECT_EQ(bills[1]["extra"]["flag"], 1);
    // "Other" is the type's default category; the coupon is a negative fee.
    EXPECT_EQ(bills[2]["money"], 1e21);
    // Fee and coupon share one signed field: the coupon of 5.0 becomes -5.0 here, while the fee of
    // 2.5 on the transfer below stays positive.
    EXPECT_EQ(bills[2]["extra"]["transfee"], -5.0);
    EXPECT_EQ(bills[2]["extra"]["flag"], 3);
    EXPECT_EQ(bills[2]["catename"], "其它");
    EXPECT_EQ(bills[3]["type"], 2);
    EXPECT_EQ(bills[3]["fromact"], "招商银行");
    EXPECT_EQ(bills[3]["targetact"], "现金");
    EXPECT_EQ(bills[3]["extra"]["transfee"], 2.5);
    // Breakfast is a default subcategory of food: nothing new to make.
    EXPECT_TRUE(reply["data"]["pack"]["new_spend_cates"].empty()) << reply["data"]["pack"]["new_spend_cates"].dump();
}

// Every case goes to the same server without a reset in between, so the two checks after the loop
// cover all refusals together: a single bill or pack kept by any of them would show there.
TEST_F(ImportModuleTest, RefusesWhatItCannotReadAndKeepsNothing) {
    struct Case {
        const char* name;
        int platform;
        QByteArray bytes;
        // A part of the message is enough, so the text around it may differ. The exact wording of
        // the row and column is what counts.
        const char* message;  // what the answer's em holds
    };
    // Cases with raw bytes give the length to QByteArray. The one that is no text has a NUL as its
    // third byte, and without the 7 it would be cut to two bytes. In the first case row 2 is a
    // good bill and row 3 is not: the whole file is refused, not just the bad row. The date
    // 2024-02-30 has the right form but is no day of the calendar.
    const Case cases[] = {
        {"an amount with a letter, on the third row", 1,
         ownExport({"zt1,2024-03-05 08:30:00,餐饮,,支出,12.0,CNY,,,,,,,,,,,",
                    "zt2,2024-03-05 08:30:00,餐饮,,支出,\"12,5x\",CNY,,,,,,,,,,,"}),
         "Row 3, column 金额: '12,5x' is not an amount"},
        {"a time that is none", 1, ownExport({"zt1,2024-02-30 08:30:00,餐饮,,支出,1.0,CNY,,,,,,,,,,,"}),
         "Row 2, column 时间: '2024-02-30 08:30:00' is not a time"},
        {"an unknown type", 1, ownExport({"zt1,2024-03-05 08:30:00,餐饮,,gift,1.0,CNY,,,,,,,,,,,"}),
         "Row 2, column 类型: 'gift' is not a bill type"},
        {"an unknown mark", 1, ownExport({"zt1,2024-03-05 08:30:00,餐饮,,支出,1.0,CNY,,,,,,,,maybe,,,"}),
         "Row 2, column 账单标记: 'maybe' is not a bill mark"},
        {"a file of another platform", 66, ownExport({"zt1,2024-03-05 08:30:00,餐饮,,支出,1.0,CNY,,,,,,,,,,,"}),
         "No header row with the columns 交易时间, 收/支, 金额 was found"},
        {"a header without bills", 1, ownExport({}), "The file holds no bills"},
        {"a quote never closed", 1, ownExport({"zt1,2024-03-05 08:30:00,\"餐饮,,支出,1.0"}), "a quoted cell is never closed"},
        {"bytes of no text", 2, QByteArray("\xFF\xFE\x00\x41\x80\x81\xFF", 7), "neither UTF-8 nor GB18030"},
        {"a damaged xlsx", 2, QByteArray("PK\x03\x04garbage", 11), "not an xlsx workbook"},
        {"a damaged xls", 2, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1garbage", 15), "not an xls workbook"},
        // A whole refusal the server knows is put into the request's language.
        {"an unknown platform", 9, ownExport({"zt1,2024-03-05 08:30:00,餐饮,,支出,1.0,CNY,,,,,,,,,,,"}),
         "暂不支持导入该平台的文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = submit(upload(c.bytes), c.platform);
        EXPECT_EQ(reply["ec"], 400) << reply.dump();
        EXPECT_NE(reply["em"].get<std::string>().find(c.message), std::string::npos) << reply["em"];
        EXPECT_TRUE(reply["data"].is_null());
    }
    EXPECT_TRUE(pulled().first.empty());
    EXPECT_TRUE(post("import/packs", {{"uid", "7"}})["data"]["list"].empty());
}

// Two kinds of refusal: a key that does not name an import file, or that climbs out with "..",
// gets 400. A well-formed key gets 404 both when it was never uploaded and when it is another
// user's, so the answer does not tell these two apart.
TEST_F(ImportModuleTest, ReadsOnlyTheUsersOwnImportUploads) {
    const QByteArray file = readCases()[0].bytes;
    struct Case {
        const char* name;
        QString key;
        int ec;
    } cases[] = {
        {"another user's upload", upload(file, QStringLiteral("8")), 404},
        {"a key outside the import files", QStringLiteral("bill/x.jpg"), 400},
        {"a key that climbs out", QStringLiteral("importfile/../object/x"), 400},
        {"a key never uploaded", QStringLiteral("importfile/0123456789abcdef0123456789abcdef"), 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(submit(c.key, 1)["ec"], c.ec);
    }
    // The book and the account are checked as well as the key, so each of these calls uploads a
    // good file of the user's own and has just one thing wrong.
    EXPECT_EQ(submit(upload(file), 1, 999)["ec"], 400) << "a book the user is no member of";
    EXPECT_EQ(submit(upload(file), 1, -1, 555)["ec"], 400) << "an account that is not the user's";
}

TEST_F(ImportModuleTest, RefusesAFileOverTwentyMegabytes) {
    // Two parts of 10.5 MB: each passes the upload's own bound, the file
    // does not, and the storage keeps none of it.
    const json token = post("common/uploadtoken", {{"uid", "7"}, {"dt", "3"}});
    const QByteArray auth = "UpToken " + QByteArray::fromStdString(token["data"]["v"].get<std::string>());
    const QString key = QStringLiteral("importfile/big");
    // One part is 11,010,048 bytes. Two of them make 22,020,096, above the 20,971,520 bytes of 20
    // MB, so the first part is taken and the second gets 413.
    const QByteArray part(10 * 1024 * 1024 + 512 * 1024, 'a');
    for (int i = 0; i < 2; ++i) {
        const auto stored = _server->call("POST", QStringLiteral("storage/upload?key=%1&part=%2&parts=2").arg(key).arg(i), part,
                                          {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}});
        ASSERT_EQ(stored.status, i == 0 ? 200 : 413) << stored.body.toStdString();
    }
    const json reply = submit(key, 1);
    EXPECT_EQ(reply["ec"], 404) << reply.dump();
}

TEST_F(ImportModuleTest, AKeptPackMakesItsBillsCategoriesAndAccountsAndItsDeletionTakesThemAway) {
    // An account of the user before the import, with its balance.
    ASSERT_EQ(post("asset/submit", {{"uid", "7"}, {"v", R"({"id":42,"name":"现金","type":1,"stype":11,"money":500})"}})["ec"], 200);
    // "现金" exists already, under the id 42, and "钱包" does not, so only the second is announced as
    // a new account. Likewise "餐饮" and "早餐" are there by default, while "宠物" and "猫粮" have to be
    // made. The transfer has no category at all.
    const QByteArray file = ownExport({"zt1,2024-03-05 08:30:00,宠物,猫粮,支出,30.0,CNY,现金,,,,,,,,a#b,,",
                                       "zt2,2024-03-06 08:30:00,餐饮,早餐,支出,8.0,CNY,钱包,,,,,,,,,,",
                                       "zt3,2024-03-07 08:30:00,,,转账,100.0,CNY,现金,钱包,,,,,,,,,",
                                       "zt4,2024-03-08 08:30:00,工资,,收入,900.0,CNY,钱包,,,,,,,,,,"});
    const json submitted = submit(upload(file), 1);
    ASSERT_EQ(submitted["ec"], 200) << submitted.dump();
    const json& pack = submitted["data"]["pack"];
    EXPECT_EQ(pack["new_accounts"], json({"钱包"}));
    // A new subcategory is announced with its parent's name before a slash, and after the parent
    // itself. Once it is made, its own name is used without the path, as the answer to the
    // confirmation shows.
    EXPECT_EQ(pack["new_spend_cates"], json({"宠物", "宠物/猫粮"}));
    const qint64 packId = pack["id"].get<qint64>();
    EXPECT_TRUE(pulled().first.empty()) << "nothing before the confirmation";

    // The flag goes as "true" as well as 1.
    const json kept = confirm(packId, "true");
    ASSERT_EQ(kept["ec"], 200) << kept.dump();
    std::vector<std::string> made;
    for (const json& c : kept["data"]["cates"]) made.push_back(c["name"].get<std::string>());
    EXPECT_EQ(made, (std::vector<std::string>{"宠物", "猫粮"}));
    EXPECT_TRUE(hasCategory(categories(), "猫粮"));

    const auto [bills, none] = pulled();
    ASSERT_EQ(bills.size(), 4u);
    // Stays -1 if the import made no such account, and the check after the loop then stops the
    // test before the id is used.
    qint64 wallet = -1;
    for (const json& asset : assets()) {
        if (asset["name"] == "钱包") wallet = asset["id"].get<qint64>();
        // The import moves no balance.
        if (asset["name"] == "现金") {
            // The file spends 30.0 from this account and moves 100.0 out of it, yet the balance
            // remains the 500 it was submitted with.
            EXPECT_EQ(asset["money"], 500);
        }
        if (asset["name"] == "钱包") {
            EXPECT_EQ(asset["money"], 0);
        }
    }
    ASSERT_GT(wallet, 0);
    int transfers = 0;
    for (const auto& [id, bill] : bills) {
        EXPECT_EQ(bill["packid"], packId);
        // Marked as imported, for the search's bill-source filter.
        EXPECT_EQ(bill["platform"], 2);
        EXPECT_EQ(bill["status"], 1);
        EXPECT_EQ(bill["bookid"], -1);
        // A transfer refers to its two accounts through `fromid` and `targetid` and has null for a
        // category. The existing account keeps the user's id 42, and the other end is the account
        // just made.
        if (bill["type"] == 2) {
            ++transfers;
            EXPECT_EQ(bill["fromid"], 42);
            EXPECT_EQ(bill["targetid"], wallet);
            EXPECT_TRUE(bill["cateid"].is_null());
        } else {
            EXPECT_TRUE(bill["cateid"].is_number_integer()) << bill.dump();
        }
    }
    EXPECT_EQ(transfers, 1);
    // The tags are the user's, and the bill holds their ids.
    auto tagNames = [] {
        std::map<std::string, std::string> byId;
        // The answer is kept in a named value on purpose. Looping straight over
        // `post(...)["data"]["list"]` would leave the loop with a reference into a temporary that
        // is already destroyed.
        const json reply = post("tag/list", {{"uid", "7"}});
        for (const json& group : reply["data"]["list"])
            for (const json& tag : group["tags"]) byId[tag["id"].get<std::string>()] = tag["name"].get<std::string>();
        return byId;
    };
    const auto tags = tagNames();
    EXPECT_EQ(tags.size(), 2u);
    for (const auto& [id, bill] : bills) {
        // The amount picks out the one bill of the file that has tags, since the bills' ids are
        // not known beforehand.
        if (bill["money"] != 30.0) continue;
        // In a synchronised bill `extra` is a text holding JSON and has to be parsed once more. In
        // a pack's preview it is an object that can be read directly.
        const json extra = json::parse(bill["extra"].get<std::string>());
        ASSERT_EQ(extra["tags"].size(), 2u) << extra.dump();
        EXPECT_EQ(tags.at(extra["tags"][0].get<std::string>()), "a");
        EXPECT_EQ(tags.at(extra["tags"][1].get<std::string>()), "b");
    }
    const json packs = post("import/packs", {{"uid", "7"}})["data"]["list"];
    // The list of packs gives the counts but leaves the bills out, so `billlist` is empty although
    // four bills were kept.
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]["count"], 4);
    EXPECT_TRUE(packs[0]["billlist"].empty());

    // The same file again is a duplicate, told by its content.
    const json again = submit(upload(file), 1);
    EXPECT_EQ(again["ec"], 8888);
    // For a duplicate the error text is itself a JSON object with a code and a message, so it is
    // parsed a second time.
    const json inner = json::parse(again["em"].get<std::string>(), nullptr, false);
    EXPECT_EQ(inner["code"], 8001);
    EXPECT_TRUE(inner["msg"].is_string());

    // Deleting the pack takes its bills and what it made, not what was there.
    EXPECT_EQ(post("import/deletepack", {{"uid", "7"}, {"did", "12345"}})["ec"], 404);
    ASSERT_EQ(post("import/deletepack", {{"uid", "7"}, {"did", QString::number(packId)}})["ec"], 200);
    // The deletion has to reach the user's other devices too: the four ids come back as deletes
    // and do not merely vanish from the changes.
    const auto [left, deleted] = pulled();
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(deleted.size(), 4u);
    EXPECT_FALSE(hasCategory(categories(), "猫粮"));
    EXPECT_FALSE(hasCategory(categories(), "宠物"));
    // The pack used "早餐" but did not make it, so it outlives the pack, unlike "宠物" and "猫粮". The
    // same rule keeps the account "现金" and removes "钱包".
    EXPECT_TRUE(hasCategory(categories(), "早餐"));
    std::vector<std::string> names;
    for (const json& asset : assets()) names.push_back(asset["name"].get<std::string>());
    EXPECT_EQ(names, std::vector<std::string>{"现金"});
    EXPECT_TRUE(tagNames().empty());
    EXPECT_TRUE(post("import/packs", {{"uid", "7"}})["data"]["list"].empty());
    // After the deletion the file can be imported again.
    EXPECT_EQ(submit(upload(file), 1)["ec"], 200);
}

TEST_F(ImportModuleTest, ADiscardedPackMakesNothingAndAnAnswerIsTakenOnce) {
    const QByteArray file = ownExport({"zt1,2024-03-05 08:30:00,宠物,,支出,30.0,CNY,钱包,,,,,,,,,,"});
    const struct {
        const char* v;
        int ec;
    } refused[] = {{"yes", 400}, {"2", 400}};
    // The refused answers below go to this same pack, and the discard that follows still finds it.
    // A wrong answer therefore does not use the pack up, while a valid one does.
    const json first = submit(upload(file), 1);
    ASSERT_EQ(first["ec"], 200);
    const qint64 packId = first["data"]["pack"]["id"].get<qint64>();
    for (const auto& r : refused) EXPECT_EQ(confirm(packId, r.v)["ec"], r.ec) << r.v;
    const json discarded = confirm(packId, "false");
    ASSERT_EQ(discarded["ec"], 200);
    EXPECT_TRUE(discarded["data"]["cates"].empty());
    EXPECT_EQ(confirm(packId, "1")["ec"], 404) << "a pack is answered once";
    EXPECT_TRUE(pulled().first.empty());
    EXPECT_FALSE(hasCategory(categories(), "宠物"));
    EXPECT_TRUE(assets().empty());
    // A discarded file is no duplicate; the pack of a second preview of it
    // replaces the first.
    const json second = submit(upload(file), 1);
    ASSERT_EQ(second["ec"], 200);
    const json third = submit(upload(file), 1);
    ASSERT_EQ(third["ec"], 200);
    // The second preview's pack is gone once the third exists, so its answer gets 404. Both
    // submissions were taken without a complaint about a duplicate, because only a kept pack makes
    // its file one.
    EXPECT_EQ(confirm(second["data"]["pack"]["id"].get<qint64>(), "1")["ec"], 404);
    EXPECT_EQ(confirm(third["data"]["pack"]["id"].get<qint64>(), "0")["ec"], 200);
}

TEST_F(ImportModuleTest, ALinkedAccountTakesEveryBillOfAStatement) {
    ASSERT_EQ(post("asset/submit", {{"uid", "7"}, {"v", R"({"id":77,"name":"我的钱包","type":1,"stype":13,"money":10})"}})["ec"], 200);
    const QByteArray file = utf8Bom("交易时间,交易分类,交易对方,商品说明,收/支,金额,收/付款方式,交易状态,备注\r\n"
                                    "2024-03-11 18:20:00,餐饮美食,面馆,牛肉面,支出,25.00,余额宝,交易成功,\r\n");
    // The row names "余额宝" as its account, but the linked account 77 takes its place: nothing new
    // is announced, and the bill is booked on "我的钱包", whose balance remains 10.
    const json reply = submit(upload(file), 66, -1, 77);
    ASSERT_EQ(reply["ec"], 200) << reply.dump();
    EXPECT_TRUE(reply["data"]["pack"]["new_accounts"].empty());
    EXPECT_EQ(reply["data"]["pack"]["billlist"][0]["fromact"], "我的钱包");
    ASSERT_EQ(confirm(reply["data"]["pack"]["id"].get<qint64>(), "1")["ec"], 200);
    const auto bills = pulled().first;
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills.begin()->second["assetid"], 77);
    EXPECT_EQ(assets().size(), 1u);
    EXPECT_EQ(assets()[0]["money"], 10);
}

}  // namespace

namespace {

// Bills of every kind the import rebuilds, each with the columns it reads.
QList<Bill> roundTripBills() {
    // The day is what identifies a bill later on: the round trip finds each kept bill by its time,
    // so no two of these may share a day. The 15 seconds show that the seconds survive too.
    const auto bill = [](qint64 id, int type, double money, int day) {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("7");
        b.type = type;
        b.money = money;
        b.time = QDateTime(QDate(2024, 3, day), QTime(8, 30, 15)).toSecsSinceEpoch();
        return b;
    };
    // Made from text and an id. Only the names are compared after the round trip, because the
    // import may give the categories other ids.
    const auto category = [](const char* name, qint64 id) {
        Category c(QString::fromUtf8(name), 0);
        c.id = id;
        return c;
    };
    const auto tag = [](const char* name) {
        Tag t;
        t.name = QString::fromUtf8(name);
        return t;
    };
    QList<Bill> bills;
    // The remark has a comma, quotes and a line break, so it only comes back whole if the exporter
    // quotes the cell and the reader undoes that.
    Bill spend = bill(1, Bill::kTypeSpend, 12.5, 1);
    spend.parentCategory = category("餐饮", 4);
    spend.category = category("早餐", 5);
    spend.assetid = 42;
    spend.remark = QStringLiteral("milk, \"fresh\"\r\nand bread");
    // `extra` is an optional and has no value until this call; setting a field through the arrow
    // before it would be undefined. The other bills below follow the same order.
    spend.extra.emplace();
    spend.extra->flag = BillExtra::kFlagNotCount;
    spend.tagList = QList<Tag>{tag("a"), tag("b")};
    bills.append(spend);
    Bill income = bill(2, Bill::kTypeIncome, 5000, 2);
    income.category = category("工资", 6);
    income.assetid = 43;
    // Begins like a spreadsheet formula. Whatever the exporter puts before it, the import must
    // give back the plain text.
    income.remark = QStringLiteral("=1+2");
    income.extra.emplace();
    income.extra->flag = BillExtra::kFlagNotBudget;
    bills.append(income);
    Bill reimbursable = bill(3, Bill::kTypeBaoxiao, 88.8, 3);
    reimbursable.parentCategory = category("交通", 7);
    reimbursable.category = category("打车", 8);
    reimbursable.assetid = 42;
    reimbursable.extra.emplace();
    reimbursable.extra->baoxiaoed = 1;
    // Both bits are set together with the reimbursed mark, so the export has to write two marks in
    // one cell and the import has to take them apart again.
    reimbursable.extra->flag = BillExtra::kFlagNotCount | BillExtra::kFlagNotBudget;
    bills.append(reimbursable);
    Bill transfer = bill(4, Bill::kTypeTransfer, 300, 4);
    // Bills that move money use `fromid` and `targetid` instead of `assetid`. The comparison in
    // the round trip chooses the field by the bill's type in the same way.
    transfer.fromid = 43;
    transfer.targetid = 42;
    transfer.extra.emplace();
    transfer.extra->transfee = 2.5;
    bills.append(transfer);
    Bill repayment = bill(5, Bill::kTypeCreditRepay, 1000, 5);
    repayment.fromid = 43;
    repayment.targetid = 44;
    repayment.remark = QStringLiteral("-5 off");
    repayment.extra.emplace();
    // A negative fee is a coupon, which the export has in a column of its own. The transfer above
    // has the positive counterpart of 2.5, so both columns are covered.
    repayment.extra->transfee = -5;
    bills.append(repayment);
    return bills;
}

}  // namespace

// An export of ours, read back by the import and kept, gives the same bills
// in every column the import reads, whatever the interface language wrote.
TEST_F(ImportModuleTest, AnExportReadBackKeepsEveryColumnTheImportReads) {
    TestHome home;
    const QList<Bill> bills = roundTripBills();
    // The file names its accounts, while the bills above hold only ids, and this table links the
    // two. "Card, gold" has a comma so that an account name needs quoting as well.
    const QHash<qint64, QString> assetNames = {
        {42, QString::fromUtf8("现金")}, {43, QStringLiteral("Bank")}, {44, QStringLiteral("Card, gold")}};
    const AppLocale locales[] = {AppLocale(QStringLiteral("en")), AppLocale(QStringLiteral("zh"), QStringLiteral("CN")),
                                 AppLocale(QStringLiteral("zh"), QStringLiteral("TW"))};
    for (const AppLocale& locale : locales) {
        SCOPED_TRACE(locale.toString().toStdString());
        // Every language starts from an empty server. Otherwise the second export would hold bills
        // that the first had already brought in.
        ASSERT_TRUE(_server->reset());
        S::load(locale);
        // The locale is captured by value because the source stays set after this round of the
        // loop has ended. It is replaced in the next round and taken away after the last.
        DeviceUtils::setAppLocaleSource([locale] { return locale; });
        CsvExportTexts texts = CsvExportTexts::ofLanguage();
        texts.baseCurrency = QStringLiteral("CNY");
        texts.assetNames = assetNames;
        const QString path = home.file(QStringLiteral("export.csv"));
        // The export is a coroutine. Waiting for it here makes sure that the file is complete
        // before it is opened below.
        ASSERT_TRUE(QCoro::waitFor(CsvExporter(path, texts).startExport(bills)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const json submitted = submit(upload(file.readAll()), 1);
        ASSERT_EQ(submitted["ec"], 200) << submitted.dump();
        ASSERT_EQ(confirm(submitted["data"]["pack"]["id"].get<qint64>(), "1")["ec"], 200);

        // What the kept bills point at, by name.
        std::map<qint64, std::pair<std::string, std::string>> categoryNames;  // id -> parent, own
        for (const json& top : categories()) {
            // A top category is entered with an empty parent, which is what a bill without a
            // parent category is compared with below.
            categoryNames[top["id"].get<qint64>()] = {"", top["name"].get<std::string>()};
            for (const json& sub : top["sublist"])
                categoryNames[sub["id"].get<qint64>()] = {top["name"].get<std::string>(), sub["name"].get<std::string>()};
        }
        std::map<qint64, std::string> accounts;
        for (const json& asset : assets()) accounts[asset["id"].get<qint64>()] = asset["name"].get<std::string>();
        std::map<std::string, std::string> tagNames;
        const json tagList = post("tag/list", {{"uid", "7"}});
        for (const json& group : tagList["data"]["list"])
            for (const json& t : group["tags"]) tagNames[t["id"].get<std::string>()] = t["name"].get<std::string>();
        // Gives an empty name for a null id and for one that no account has, so a lost account
        // shows as a failed comparison with its expected name and not as an exception.
        const auto nameOf = [&accounts](const json& id) {
            const auto it = id.is_number_integer() ? accounts.find(id.get<qint64>()) : accounts.end();
            return it == accounts.end() ? std::string() : it->second;
        };

        const auto [kept, none] = pulled();
        ASSERT_EQ(kept.size(), size_t(bills.size()));
        std::map<qint64, json> byTime;
        // The import gives the bills ids of its own, so the originals are found again by their
        // time, which is different for each of them.
        for (const auto& [id, b] : kept) byTime[b["time"].get<qint64>()] = b;
        for (const Bill& original : bills) {
            SCOPED_TRACE(original.id);
            ASSERT_TRUE(byTime.count(original.time));
            const json& b = byTime.at(original.time);
            EXPECT_EQ(b["type"], original.type);
            EXPECT_EQ(b["money"].get<double>(), original.money);
            EXPECT_EQ(b["remark"].is_null() ? QString() : QString::fromStdString(b["remark"].get<std::string>()),
                      original.remark.value_or(QString()));
            // Category and subcategory.
            if (original.category) {
                ASSERT_TRUE(b["cateid"].is_number_integer()) << b.dump();
                const auto& [parent, own] = categoryNames.at(b["cateid"].get<qint64>());
                EXPECT_EQ(QString::fromStdString(own), *original.category->name);
                EXPECT_EQ(QString::fromStdString(parent),
                          original.parentCategory ? *original.parentCategory->name : QString());
            }
            // Both accounts, by the names the export wrote.
            const bool moves = original.type == Bill::kTypeTransfer || original.type == Bill::kTypeCreditRepay;
            const qint64 first = moves ? original.fromid : original.assetid;
            EXPECT_EQ(QString::fromStdString(nameOf(moves ? b["fromid"] : b["assetid"])), assetNames.value(first));
            // The bill keeps the account's name as text beside the id, and both must agree with
            // what the export wrote.
            EXPECT_EQ(QString::fromStdString(b["fromact"].get<std::string>()), assetNames.value(first));
            if (moves) {
                EXPECT_EQ(QString::fromStdString(nameOf(b["targetid"])), assetNames.value(original.targetid));
                EXPECT_EQ(QString::fromStdString(b["targetact"].get<std::string>()), assetNames.value(original.targetid));
            }
            // Fee or coupon, flags, reimbursed, tags.
            const json extra = b["extra"].is_string() ? json::parse(b["extra"].get<std::string>()) : json::object();
            // An original without `extra` would count as one with default values, and a key that
            // the server leaves out counts as 0, so an unset field and an absent one compare as
            // equal.
            const BillExtra e = original.extra.value_or(BillExtra());
            EXPECT_EQ(extra.value("transfee", 0.0), e.transfee);
            EXPECT_EQ(extra.value("flag", 0), e.flag);
            EXPECT_EQ(extra.value("baoxiaoed", 0), e.baoxiaoed);
            QStringList tags;
            // The kept bill holds tag ids in their order. They are turned back into names, so that
            // the joined text can be compared with the one made from the original's tags.
            for (const json& id : extra.value("tags", json::array())) tags.append(QString::fromStdString(tagNames.at(id.get<std::string>())));
            EXPECT_EQ(tags.join(QLatin1Char('#')), CsvExporter::parseTags(original.tagList));
        }
    }
    // The locale source and the loaded language belong to the whole process, so they are put back
    // for the tests that run after this one.
    DeviceUtils::setAppLocaleSource(nullptr);
    S::load(AppLocale(QStringLiteral("en")));
}

// Texts with every character JSON escapes (and some it does not) reach the
// preview and the kept bills as the file has them.
TEST_F(ImportModuleTest, EveryCharacterOfATextComesBackAsTheFileHasIt) {
    // Written as the texts should come back. Each is put into a quoted cell below, so line breaks
    // and control characters are part of the cell and do not end the row.
    const std::vector<QString> remarks = {
        QStringLiteral("quote \" and backslash \\ and slash /"),
        QStringLiteral("tab\tinside, newline\ninside, return\rinside"),
        QString::fromUtf8("bell \x07, escape \x1b, unit \x1f, delete \x7f, backspace \b, feed \f."),
        QString::fromUtf8("汉字 and emoji 😀 and \xe2\x80\xa8 a line separator"),
        QStringLiteral("\\u0041 is no escape here, nor \\n"),
    };
    QByteArray file = utf8Bom(kOwnHeader);
    for (size_t i = 0; i < remarks.size(); ++i) {
        QString quoted = remarks[i];
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        // For i = 0 this makes row 2 with the day 2024-03-01, the amount 10.25 and the tags `t\1`
        // and `"x"`. The tag cell is not quoted as a whole, so the quotes inside it must stay as
        // they are. The remark is filled in last, so none of the other values can be put into its
        // text.
        file += QStringLiteral("\r\nzt%1,2024-03-0%2 08:30:00,餐饮,早餐,支出,%3.25,CNY,现金,,\"%4\",,,,,,t\\%1#\"x\",,")
                    .arg(i + 1)
                    .arg(i + 1)
                    .arg(i + 10)
                    .arg(quoted)
                    .toUtf8();
    }
    const json submitted = submit(upload(file), 1);
    ASSERT_EQ(submitted["ec"], 200) << submitted.dump();
    const json& preview = submitted["data"]["pack"]["billlist"];
    ASSERT_EQ(preview.size(), remarks.size());
    for (size_t i = 0; i < remarks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QString::fromStdString(preview[i]["remark"].get<std::string>()), remarks[i]);
        EXPECT_EQ(preview[i]["tagstr"], QStringLiteral("t\\%1#\"x\"").arg(i + 1).toStdString());
        // Amounts that end in .25 have an exact binary form, so they can be compared without a
        // tolerance.
        EXPECT_EQ(preview[i]["money"], double(i + 10) + 0.25);
    }
    ASSERT_EQ(confirm(submitted["data"]["pack"]["id"].get<qint64>(), "1")["ec"], 200);
    std::vector<QString> kept;
    std::map<qint64, json> byTime;
    // Ordered by time, because ids need not follow the file. The days run from 01 to 05 in the
    // order of the rows, so the remarks come out in the order they went in. Looping over `.first`
    // of the returned pair is allowed here: it keeps the whole temporary alive.
    for (const auto& [id, bill] : pulled().first) byTime[bill["time"].get<qint64>()] = bill;
    for (const auto& [time, bill] : byTime) kept.push_back(QString::fromStdString(bill["remark"].get<std::string>()));
    EXPECT_EQ(kept, remarks);
}

// A file's times are local times of the server's zone, on days with a
// clock change too (an hour, half an hour, at midnight, back and forth):
// each is the time Qt gives the same date and clock time.
TEST_F(ImportModuleTest, TimesAreReadInTheServersZoneAcrossClockChanges) {
    struct Zone {
        const char* tz;
        std::vector<const char*> days;
    };
    const Zone zones[] = {
        {"Europe/Berlin", {"2024-03-31", "2024-10-27", "2024-06-01"}},
        {"America/Sao_Paulo", {"2018-11-04", "2019-02-16", "2018-11-03"}},
        {"Australia/Lord_Howe", {"2024-04-07", "2024-10-06"}},
        {"America/St_Johns", {"2024-03-10", "2024-11-03"}},
    };
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.tz);
        // Set before the expected times are worked out and before the new server starts, since
        // both depend on it. It holds until the end of this round of the loop.
        ScopedTimeZone scoped(zone.tz);
        QByteArray file = utf8Bom(kOwnHeader);
        std::vector<qint64> expected;
        for (const char* day : zone.days) {
            // Steps of 45 minutes give 32 times a day, so three days make 96 bills and stay within
            // the 100 that the preview shows. The steps also fall inside the skipped and the
            // repeated stretch of a day whose clock changes.
            for (int minute = 0; minute < 24 * 60; minute += 45) {
                const QDate date = QDate::fromString(QString::fromLatin1(day), Qt::ISODate);
                const QTime time(minute / 60, minute % 60, minute % 7);
                file += QStringLiteral("\r\nzt%1,%2 %3,餐饮,早餐,支出,1.0,CNY,现金,,,,,,,,,,")
                            .arg(expected.size() + 1)
                            .arg(date.toString(Qt::ISODate), time.toString(QStringLiteral("HH:mm:ss")))
                            .toUtf8();
                // For a clock time that a change skips or repeats, Qt settles on one moment, and
                // the server has to settle on the same one.
                expected.push_back(QDateTime(date, time).toSecsSinceEpoch());
            }
        }
        ASSERT_LE(expected.size(), 100u) << "the preview shows them all";
        // The server and its reader take the zone from the environment.
        std::unique_ptr<TestServer> zoned = std::make_unique<TestServer>();
        ASSERT_TRUE(zoned->isRunning()) << zoned->error().toStdString();
        json submitted;
        {
            // The helpers use the static `_server`, so the server of this zone is swapped in for
            // the upload and the submission. The guard swaps them back when the block ends, even
            // by an exception, so the tests that follow get the shared server again.
            std::swap(_server, zoned);
            const auto back = qScopeGuard([&] { std::swap(_server, zoned); });
            submitted = submit(upload(file), 1);
        }
        ASSERT_EQ(submitted["ec"], 200) << submitted.dump();
        std::vector<qint64> times;
        for (const json& bill : submitted["data"]["pack"]["billlist"]) times.push_back(bill["time"].get<qint64>());
        EXPECT_EQ(times, expected);
    }
}

namespace {

// The first payment platform's statement as it exports it: GBK, a
// preamble, cells padded with spaces and tabs, a comma after every row's
// last cell, closing lines. Row 6 is the header.
const char* const kStatementA =
    "支付宝交易记录明细查询\r\n"
    "账号:[someone@example.com]\r\n"
    "起始日期:[2024-03-01 00:00:00]    终止日期:[2024-04-01 00:00:00]\r\n"
    "导出时间:[2024-04-02 10:00:00]\r\n"
    "---------------------------------交易记录明细列表------------------------------------\r\n"
    "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\r\n"
    "2024-03-11 18:20:00\t,餐饮美食    ,面馆,/,牛肉面,支出,25.00,余额宝,交易成功    ,2024031100001\t,M1\t,,\r\n"
    "2024-03-12 09:00:00\t,退款        ,面馆,/,退款-牛肉面,不计收支,16.03,招商银行信用卡,退款成功    ,2024031200002\t,M1\t,,\r\n"
    "2024-03-13 10:00:00\t,投资理财    ,某某基金,/,卖出-某某混合A,不计收支,99.34,余额宝,交易成功    ,2024031300003\t,,,\r\n"
    "2024-03-14 11:00:00\t,信用借还    ,花呗,/,花呗主动还款-2024年03月账单,不计收支,548.58,余额宝,还款成功    ,2024031400004\t,,,\r\n"
    "2024-03-15 12:00:00\t,日用百货    ,超市,/,纸巾,支出,50.00,花呗,交易关闭    ,2024031500005\t,,,\r\n"
    "2024-03-16 13:00:00\t,投资理财    ,余额宝,/,余额宝-自动转入,不计收支,200.00,余额,交易成功    ,2024031600006\t,,,\r\n"
    "2024-03-17 14:00:00\t,其他        ,某人,/,亲情卡,不计收支,30.00,余额,交易成功    ,2024031700007\t,,,\r\n"
    "2024-03-18 15:00:00\t,收入        ,公司,/,报销款,收入,300.00,余额,交易成功    ,2024031800008\t,,,\r\n"
    "2024-03-19 01:00:00\t,投资理财    ,余额宝,/,余额宝-2024.03.18-收益发放,不计收支,0.52,余额宝,交易成功    ,2024031900009\t,,,\r\n"
    "2024-03-20 10:00:00\t,转账红包    ,招商银行,/,转账到银行卡-本人,不计收支,1000.00,余额,交易成功    ,2024032000010\t,,,\r\n"
    "------------------------------------------------------------------------------------\r\n"
    "共8笔记录\r\n"
    "已收入:1笔,300.00元\r\n";

// The second platform's statement: title rows, then the header (row 5).
Sheet statementB() {
    // The data begins on row 6. Of its seven rows, row 11 is a failed payment and brings no bill,
    // while the withdrawal on row 7 names a fee in its remark and brings two. The statement
    // therefore makes seven bills: 7 - 1 + 1.
    return {
        {"微信支付账单明细"},
        {"微信昵称：[someone]"},
        {"起始时间：[2024-03-01 00:00:00] 终止时间：[2024-04-01 00:00:00]"},
        {"----------------------微信支付账单明细列表--------------------"},
        {"交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "支付方式", "当前状态", "交易单号", "商户单号", "备注"},
        {"2024-03-20 12:00:00", "商户消费", "咖啡店", "拿铁", "支出", "¥32.00", "零钱", "支付成功", "4200001", "10001", "/"},
        {"2024-03-21 09:00:00", "零钱提现", "招商银行(1234)", "/", "/", "¥100.00", "招商银行(1234)", "提现已到账", "4200002", "/", "服务费¥0.10"},
        {"2024-03-22 09:00:00", "转入零钱通-来自零钱", "/", "/", "/", "¥500.00", "零钱", "支付成功", "4200003", "/", "/"},
        {"2024-03-23 09:00:00", "信用卡还款", "招商银行信用卡", "信用卡还款", "/", "¥548.58", "零钱", "支付成功", "4200004", "/", "/"},
        {"2024-03-24 09:00:00", "微信红包-退款", "朋友", "/", "收入", "¥20.00", "零钱", "已全额退款", "4200005", "/", "/"},
        {"2024-03-25 09:00:00", "商户消费", "便利店", "水", "支出", "¥15.00", "零钱", "支付失败", "4200006", "10006", "/"},
        {"2024-03-26 09:00:00", "转账", "朋友", "/", "收入", "¥50.00", "/", "已收钱", "4200007", "/", "/"},
    };
}

// The sheet as the platform's CSV: every cell quoted-free, lines ended.
QByteArray csvOf(const Sheet& sheet, const char* lineEnd = "\n") {
    // Nothing is quoted, so no cell may hold a comma, a quote or a line break. The last row gets a
    // line end too, without which the file would look cut short.
    QByteArray out;
    for (const auto& row : sheet) {
        QStringList cells;
        // Takes text cells only: for a number or date cell `std::get` throws. Sheets meant for
        // this function write their times and amounts as text.
        for (const import_fixtures::Cell& cell : row) cells.append(std::get<QString>(cell.value));
        out += cells.join(QLatin1Char(',')).toUtf8() + lineEnd;
    }
    return out;
}

// One bill of a pack's preview, as the row came in.
struct Outcome {
    // Seen in the expected rows: 0 is spent, 1 received, 2 moved between accounts, 3 a credit
    // account repaid and 20 a refund.
    int type;
    double money;
    // `target` is filled only where money moves between two accounts. `category` is empty for
    // those moves and for a refund that belongs to a purchase.
    std::string account, target, category;
};

// Keeps the order of the preview, which the expected lists rely on. A name that the bill leaves
// out becomes empty text, so the expected rows can write "" for it.
std::vector<Outcome> outcomesOf(const json& pack) {
    std::vector<Outcome> out;
    for (const json& bill : pack["billlist"])
        out.push_back({bill["type"].get<int>(), bill["money"].get<double>(), bill.value("fromact", std::string()),
                       bill.value("targetact", std::string()), bill.value("catename", std::string())});
    return out;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// `Outcome`. Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{" << o.type << ", " << o.money << ", " << o.account << " -> " << o.target << ", " << o.category << "}";
}
// Needed to compare the vectors of outcomes. The amounts are compared exactly, since both sides
// come from the same decimal text.
bool operator==(const Outcome& a, const Outcome& b) {
    return a.type == b.type && a.money == b.money && a.account == b.account && a.target == b.target &&
           a.category == b.category;
}

}  // namespace

TEST_F(ImportModuleTest, EveryStatementRowComesInAsWhatItIsOrIsCountedOut) {
    struct Case {
        const char* name;
        int platform;
        QByteArray bytes;
        std::vector<Outcome> bills;
        int spend, income, transfer;
        const char* em;
    };
    // Shared by the CSV and the xlsx case, as both hold the same sheet and must give the same
    // bills. The fee follows directly after its withdrawal. The repayment counts among the
    // transfers: 2 spent, 2 received and 3 moved make the seven bills.
    const std::vector<Outcome> bBills = {
        {0, 32.0, "零钱", "", "商户消费"},
        {2, 100.0, "零钱", "招商银行(1234)", ""},
        {0, 0.1, "零钱", "", "手续费"},  // the withdrawal's fee is spent
        {2, 500.0, "零钱", "零钱通", ""},
        {3, 548.58, "零钱", "招商银行信用卡", ""},
        {1, 20.0, "零钱", "", "微信红包-退款"},
        {1, 50.0, "", "", "转账"},
    };
    // In the first statement the rows 7 to 16 hold ten transactions. Row 11 is closed and row 13
    // cannot be placed, which leaves eight bills. The counts 1, 2 and 4 add up to only seven
    // because the refund, type 20, is counted in none of them.
    const Case cases[] = {
        {"the first platform's GBK statement", 66, gb18030(kStatementA),
         {
             {0, 25.0, "余额宝", "", "餐饮美食"},
             {20, 16.03, "招商银行信用卡", "", ""},  // the refund of row 7, which it names
             {2, 99.34, "某某基金", "余额宝", ""},       // a fund sold into the purse
             {3, 548.58, "余额宝", "花呗", ""},          // a credit account repaid
             {2, 200.0, "余额", "余额宝", ""},           // a move between the user's own purses
             {1, 300.0, "余额", "", "收入"},
             {1, 0.52, "余额宝", "", "理财收益"},      // a purse's yield
             {2, 1000.0, "余额", "招商银行", ""},      // sent to the user's own bank card
         },
         1, 2, 4,
         "2 rows of the file were left out: 1 closed or failed transaction (row 11); 1 row neither spending nor "
         "income that could not be placed (row 13)"},
        {"the second platform's CSV", 102, csvOf(statementB()), bBills, 2, 2, 3,
         "1 row of the file was left out: 1 closed or failed transaction (row 11)"},
        {"the second platform's xlsx", 102, import_fixtures::xlsxOf(statementB()), bBills, 2, 2, 3,
         "1 row of the file was left out: 1 closed or failed transaction (row 11)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_server->reset());
        const json reply = post("import/submitfile", {{"uid", "7"}, {"bookid", "-1"}, {"v", upload(c.bytes)},
                                                      {"pt", QString::number(c.platform)}, {"filename", "bills.csv"}});
        ASSERT_EQ(reply["ec"], 200) << reply.dump();
        const json& pack = reply["data"]["pack"];
        EXPECT_EQ(outcomesOf(pack), c.bills);
        EXPECT_EQ(pack["count"], c.bills.size());
        EXPECT_EQ(pack["spend_count"], c.spend);
        EXPECT_EQ(pack["income_count"], c.income);
        EXPECT_EQ(pack["transfer_count"], c.transfer);
        // Told in English to a client that asks for it; this one asks for Chinese.
        EXPECT_NE(reply["em"].get<std::string>().find("行未导入"), std::string::npos) << reply["em"];
        const auto english = test_signing::signedHeaders("import", "submitfile");
        // Built by hand because `post` always asks for Chinese. The same bytes are uploaded and
        // submitted a second time, which is no duplicate as long as the first pack has not been
        // kept.
        QByteArray body = "uid=7&bookid=-1&pt=" + QByteArray::number(c.platform) + "&filename=b.csv&v=" +
                          QUrl::toPercentEncoding(upload(c.bytes));
        auto headers = english;
        headers.append(qMakePair(QByteArray("Clang"), QByteArray("en")));
        const json inEnglish =
            json::parse(_server->call("POST", QStringLiteral("import/submitfile"), body, headers).body.toStdString());
        EXPECT_EQ(inEnglish["em"], c.em);
    }
}

TEST_F(ImportModuleTest, ACutFileIsRefusedNamingTheRow) {
    // Its last line ends in "元", two bytes in GBK, then "\r\n".
    const QByteArray whole = gb18030(kStatementA);
    // The places to cut are looked up in the decoded text, where an index never falls inside a
    // character. The cut text is encoded afterwards, so these cases test a missing end of a row
    // and not a broken character.
    const QString text = QString::fromUtf8(kStatementA);
    struct Case {
        const char* name;
        int platform;
        QByteArray bytes;
        const char* em;
    };
    // Cut right after the amount of the closed transaction on row 11.
    const qsizetype closed = text.indexOf(QStringLiteral("50.00,花呗")) + 5;
    // Cut right before the line end of row 8.
    const qsizetype lastCell = text.indexOf(QStringLiteral("M1\t,,\r\n2024-03-13")) + 5;
    // In UTF-8 these Chinese characters take three bytes each. Cutting two bytes into the first
    // "咖啡店" leaves its first character one byte short, on row 6. In the GBK case `chopped(3)`
    // takes away the line end and the second byte of the last character.
    const QByteArray b = csvOf(statementB());
    const Case cases[] = {
        {"a row shorter than the header", 66, gb18030(text.left(closed).toUtf8().constData()),
         "Row 11 has 7 of the header's 12 columns: is the file cut short?"},
        {"a statement that ends inside a row", 66, gb18030(text.left(lastCell).toUtf8().constData()),
         "Row 8: the file ends inside this row: is it cut short?"},
        {"a GBK file cut inside its last character", 66, whole.chopped(3),
         "Row 19: the file ends inside a character: is it cut short?"},
        {"a UTF-8 file cut inside a character", 102, b.left(b.indexOf("咖啡店") + 2),
         "Row 6: the file ends inside a character: is it cut short?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = submit(upload(c.bytes), c.platform);
        EXPECT_EQ(reply["ec"], 400) << reply.dump();
        // The whole message is compared. Row 8 still has all its cells when it is cut and is
        // refused only for the missing line end, because the end of its last cell cannot be known.
        EXPECT_EQ(reply["em"], c.em);
    }
    EXPECT_TRUE(post("import/packs", {{"uid", "7"}})["data"]["list"].empty());
}

TEST_F(ImportModuleTest, AStatementImportedBeforeIsKnownByItsRowsInAnyForm) {
    const Sheet sheet = statementB();
    const json first = submit(upload(csvOf(sheet)), 102);
    ASSERT_EQ(first["ec"], 200) << first.dump();
    ASSERT_EQ(confirm(first["data"]["pack"]["id"].get<qint64>(), "1")["ec"], 200);
    ASSERT_EQ(pulled().first.size(), 7u);

    // The same rows with other line ends, or as the platform's xlsx: the
    // pack that holds them is named, and nothing is made twice.
    for (const QByteArray& again : {csvOf(sheet, "\r\n"), import_fixtures::xlsxOf(sheet)}) {
        // The bytes differ from the first upload in both rounds, so a comparison of whole files
        // would not recognise them. It is the rows that have been seen before.
        const json reply = submit(upload(again), 102);
        ASSERT_EQ(reply["ec"], 8888) << reply.dump();
        const json inner = json::parse(reply["em"].get<std::string>(), nullptr, false);
        EXPECT_EQ(inner["code"], 8001);
        EXPECT_EQ(inner["msg"], "The rows of this file were imported before, in \"bills.csv\"");
    }
    // A later statement that holds some of them brings only the new rows.
    Sheet later = sheet;
    // Seven of the eight bills in this statement are already kept, so its pack holds one and the
    // user ends up with 7 + 1. The message names the earlier import as the place of the others.
    later.push_back({"2024-03-27 09:00:00", "商户消费", "书店", "书", "支出", "¥45.00", "零钱", "支付成功", "4200008", "10008", "/"});
    const json more = submit(upload(csvOf(later)), 102);
    ASSERT_EQ(more["ec"], 200) << more.dump();
    EXPECT_EQ(more["data"]["pack"]["count"], 1);
    EXPECT_NE(more["em"].get<std::string>().find("已在导入记录“bills.csv”中"), std::string::npos) << more["em"];
    ASSERT_EQ(confirm(more["data"]["pack"]["id"].get<qint64>(), "1")["ec"], 200);
    EXPECT_EQ(pulled().first.size(), 8u);

    // Once its pack is deleted, the statement comes in again.
    ASSERT_EQ(post("import/deletepack", {{"uid", "7"}, {"did", QString::number(first["data"]["pack"]["id"].get<qint64>())}})["ec"], 200);
    const json back = submit(upload(import_fixtures::xlsxOf(sheet)), 102);
    EXPECT_EQ(back["ec"], 200) << back.dump();
    // The pack of the later statement is still there, but it holds only the bookshop row, which
    // this sheet lacks. None of the seven is known any more, so all of them come in again.
    EXPECT_EQ(back["data"]["pack"]["count"], 7);
}

TEST_F(ImportModuleTest, AStatementsRefundIsTheRefundOfThePurchaseItNames) {
    // Newest first, as the platform writes it: the refund before its
    // purchase (the same merchant order number), and a refund whose
    // purchase is in an earlier statement.
    const QByteArray file = gb18030(
        "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\r\n"
        "2024-03-12 09:00:00,退款,面馆,/,退款-牛肉面,不计收支,16.03,招商银行信用卡,退款成功,2024031200002,M1,,\r\n"
        "2024-03-11 18:20:00,餐饮美食,面馆,/,牛肉面,支出,25.00,招商银行信用卡,交易成功,2024031100001,M1,,\r\n"
        "2024-03-10 08:00:00,退款,书店,/,退款-书,不计收支,9.90,余额,退款成功,2024031000003,M7,,\r\n");
    const json submitted = submit(upload(file), 66);
    ASSERT_EQ(submitted["ec"], 200) << submitted.dump();
    ASSERT_EQ(confirm(submitted["data"]["pack"]["id"].get<qint64>(), "1")["ec"], 200);
    const auto bills = pulled().first;
    ASSERT_EQ(bills.size(), 3u);
    // Pointers into the map of bills, which is const and lives to the end of the test. The three
    // amounts are all different and serve to tell the bills apart. A pointer left null stops the
    // test at the check below.
    const json* refund = nullptr;
    const json* purchase = nullptr;
    const json* alone = nullptr;
    for (const auto& [id, bill] : bills) {
        if (bill["money"] == 16.03) refund = &bill;
        if (bill["money"] == 25.0) purchase = &bill;
        if (bill["money"] == 9.9) alone = &bill;
    }
    ASSERT_TRUE(refund && purchase && alone);
    const auto extraOf = [](const json& bill) {
        return bill["extra"].is_string() ? json::parse(bill["extra"].get<std::string>()) : bill["extra"];
    };
    EXPECT_EQ((*refund)["type"], 20);
    // The merchant order number M1 joins the two rows in the file, and the kept bills then point
    // at each other: the refund holds the purchase's id, and the purchase lists the refund's id
    // with its amount of 16.03. The link has to be made whichever row comes first.
    EXPECT_EQ(extraOf(*refund)["refundsid"], (*purchase)["id"]);
    EXPECT_EQ((*refund)["cateid"], (*purchase)["cateid"]);
    EXPECT_EQ(extraOf(*purchase)["rfds"], json({{std::to_string((*refund)["id"].get<qint64>()), 16.03}}));
    // Without its purchase in the file a refund is the income it was.
    EXPECT_EQ((*alone)["type"], 1);
    // The purchase with the order number M7 is not in the file, so there is no bill to refer to,
    // and a missing or empty `extra` is as good as one without the key.
    EXPECT_TRUE(extraOf(*alone).is_null() || !extraOf(*alone).contains("refundsid")) << alone->dump();
}

namespace {

// Whether the storage still holds the uploaded file.
bool stored(TestServer& server, const QString& key) {
    // Only 200 and 404 are accepted as answers, so that some other failure of the request is not
    // taken for a file that is gone.
    const auto reply = server.call("GET", QStringLiteral("storage/") + key);
    EXPECT_TRUE(reply.status == 200 || reply.status == 404) << reply.status;
    return reply.status == 200;
}

TEST_F(ImportModuleTest, AnUploadedFileGoesWhenItsUseEnds) {
    const QByteArray kept = ownExport({"zt1,2024-03-05 08:30:00,宠物,,支出,30.0,CNY,钱包,,,,,,,,,,"});
    // Before each case the user keeps a pack of `kept`.
    struct Case {
        const char* name;
        QByteArray bytes;
        // What follows the upload: "submit" (its ec), then the pack's answer.
        int submitEc;
        // Carried out in this order after a successful submission. "delete" needs the pack to be
        // kept before it, and the refused cases have no steps as they have no pack.
        std::vector<const char*> then;  // "keep", "discard", "delete", "again"
    };
    const QByteArray fresh = ownExport({"zt9,2024-04-05 08:30:00,餐饮,,支出,9.0,CNY,钱包,,,,,,,,,,"});
    // The last two cases differ in how they are recognised: the same bytes match the kept file
    // itself, and one more line end changes the bytes but not the rows. Both must end with the new
    // upload removed.
    const Case cases[] = {
        {"its pack kept", fresh, 200, {"keep"}},
        {"its pack discarded", fresh, 200, {"discard"}},
        {"its pack kept and deleted", fresh, 200, {"keep", "delete"}},
        // The pack of a second upload of it takes the first one's place.
        {"its pack replaced by a new preview", fresh, 200, {"again"}},
        {"refused as unreadable", QByteArray("PK\x03\x04garbage", 11), 400, {}},
        {"refused as holding no bills", ownExport({}), 400, {}},
        {"refused as the same file kept before", kept, 8888, {}},
        {"refused as rows kept before", kept + "\r\n", 8888, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_server->reset());
        const json first = submit(upload(kept), 1);
        ASSERT_EQ(first["ec"], 200) << first.dump();
        ASSERT_EQ(confirm(first["data"]["pack"]["id"].get<qint64>(), "1")["ec"], 200);

        const QString key = upload(c.bytes);
        const json reply = submit(key, 1);
        ASSERT_EQ(reply["ec"], c.submitEc) << reply.dump();
        // The 0 is never sent to the server, since the cases that are refused have no steps that
        // would use it.
        const qint64 pack = c.submitEc == 200 ? reply["data"]["pack"]["id"].get<qint64>() : 0;
        QString other;
        // A std::string made from the literal, so that the comparisons below look at the text and
        // not at the addresses of two literals.
        for (const std::string step : c.then) {
            json answer;
            if (step == "keep") {
                answer = confirm(pack, "1");
            } else if (step == "discard") {
                answer = confirm(pack, "0");
            } else if (step == "delete") {
                answer = post("import/deletepack", {{"uid", "7"}, {"did", QString::number(pack)}});
            } else {
                // The same bytes under a new key. Their preview takes the place of the first, so
                // the first key's file goes while this one has to stay.
                other = upload(c.bytes);
                answer = submit(other, 1);
            }
            ASSERT_EQ(answer["ec"], 200) << step << " " << answer.dump();
        }
        EXPECT_FALSE(stored(*_server, key));
        // The new preview's file waits with its pack.
        if (!other.isEmpty()) {
            EXPECT_TRUE(stored(*_server, other));
        }
    }
}

TEST_F(ImportModuleTest, AnUploadNoPackIsMadeOfGoesHalfAnHourLater) {
    constexpr qint64 kStart = 1700000000000;
    constexpr qint64 kLifetimeMs = 30 * 60 * 1000;
    const QByteArray file = ownExport({"zt1,2024-03-05 08:30:00,宠物,,支出,30.0,CNY,钱包,,,,,,,,,,"});
    // The server's clock is set before the uploads, so that their age counts from `kStart`. The
    // test moves the clock on instead of waiting half an hour.
    ASSERT_TRUE(server_outbox::setClock(*_server, kStart));
    const QString abandoned = upload(file);
    // The same bytes as the abandoned upload. The only difference is the submission that follows,
    // so it must be the waiting pack that keeps this file.
    const QString waiting = upload(file);
    ASSERT_EQ(submit(waiting, 1)["ec"], 200);
    // Not an import file: kept as long as the server keeps anything.
    const json token = post("common/uploadtoken", {{"uid", "7"}, {"dt", "1"}});
    const QByteArray auth = "UpToken " + QByteArray::fromStdString(token["data"]["v"].get<std::string>());
    const QString picture = QStringLiteral("bill/") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".jpg");
    const auto pictureStored = _server->call("POST", QStringLiteral("storage/upload?key=") + picture, "\xFF\xD8\xFF picture",
                                             {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}});
    ASSERT_EQ(pictureStored.status, 200) << pictureStored.body.toStdString();

    // The next upload drops what came due.
    for (const auto& [waitedMs, gone] : {std::pair{kLifetimeMs - 1, false}, std::pair{kLifetimeMs, true}}) {
        SCOPED_TRACE(waitedMs);
        // One millisecond before the lifetime is over, at 1,799,999 ms, the abandoned file must
        // still be there, and at exactly 1,800,000 ms it must be gone. Setting the clock is not
        // enough for that: the upload on the next line makes the server look for what is due.
        ASSERT_TRUE(server_outbox::setClock(*_server, kStart + waitedMs));
        upload("another file");
        EXPECT_EQ(stored(*_server, abandoned), !gone);
        EXPECT_TRUE(stored(*_server, waiting)) << "its pack still waits for an answer";
        EXPECT_TRUE(stored(*_server, picture));
    }
}

}  // namespace
