// The CSV export's bytes: cell quoting and the formula guard, the decimal
// form, the byte-order mark and line ends, each column of a bill row, and a
// file that cannot be written.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <limits>
#include <random>

#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "bean/tag.h"
#include "export/csv_exporter.h"
#include "support/test_home.h"

namespace {

// The texts an English interface gives, for a logged-in user "me" named Ann.
CsvExportTexts englishTexts() {
    // Everything that depends on the language or the login reaches the exporter through this
    // struct, so these tests need no session and no translation. assetNames stays empty, which
    // leaves account cells blank unless the bill carries the names itself.
    CsvExportTexts texts;
    texts.chinese = false;
    texts.otherCategory = QStringLiteral("Other");
    texts.typeTitles = {{Bill::kTypeSpend, QStringLiteral("Expense")},
                        {Bill::kTypeIncome, QStringLiteral("Income")},
                        {Bill::kTypeTransfer, QStringLiteral("Transfer")},
                        {Bill::kTypeBaoxiao, QStringLiteral("Reimb.")},
                        {Bill::kTypeRefund, QStringLiteral("Refund")}};
    texts.baseCurrency = QStringLiteral("CNY");
    texts.loginUserId = QStringLiteral("me");
    texts.loginUserName = QStringLiteral("Ann");
    return texts;
}

// A bill with little more than an amount; its type stays at the default, which exports as
// "Expense". The time is local to the zone in force when this is called, so a test that checks the
// time column sets its own.
Bill csvBill(qint64 id, double money = 1) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("me");
    b.money = money;
    b.time = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)).toSecsSinceEpoch();
    return b;
}

// A file that cannot be opened gives the same empty result as an empty file, so a check for bytes
// that are absent needs a check for content beside it.
QByteArray readExportFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

// A row of bare "x" cells with the remark (column 10, a text column) as
// the file writes it.
QString rowWithRemark(const QString& remark) {
    QStringList cells(CsvExporter::kColumnCount, QStringLiteral("x"));
    // Index 9 is column 10, counted from 1. With 18 columns, nine cells stand before it and eight
    // after.
    cells[9] = remark;
    QString row;
    // The last argument turns the formula guard on. The row text is appended to, which is why it
    // starts out empty.
    CsvExporter::appendRow(row, cells, true);
    return row;
}

TEST(CsvExporterFormat, CellsAreQuotedOnlyWhenTheyMustBeAndFormulasAreDefused) {
    // A comma, a quote, CR or LF forces quotes, and inner quotes are doubled; tabs, spaces and
    // non-ASCII text do not. The guard looks at the first character alone, so "a=b" is left as it
    // is. It is applied before the quoting: a leading CR gives an apostrophe inside the quotes,
    // not in front of them.
    const struct {
        QString remark;
        QString written;
    } cases[] = {
        {"", ""},
        {"lunch", "lunch"},
        {"  two  spaces ", "  two  spaces "},
        {QString::fromUtf8("午饭 / 面条"), QString::fromUtf8("午饭 / 面条")},
        {"a,b", "\"a,b\""},
        {"a\"b", "\"a\"\"b\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\rinside", "\"cr\rinside\""},
        {"crlf\r\n", "\"crlf\r\n\""},
        {"tab\tinside", "tab\tinside"},
        {"it's", "it's"},
        // A text a spreadsheet would run as a formula gets an apostrophe.
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+86 phone", "'+86 phone"},
        {"-5 off", "'-5 off"},
        {"@user", "'@user"},
        {"\tindented", "'\tindented"},
        {"\rstart", "\"'\rstart\""},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"a=b", "a=b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remark.toStdString());
        EXPECT_EQ(rowWithRemark(c.remark), QStringLiteral("x,").repeated(9) + c.written + QStringLiteral(",x").repeated(8));
    }
}

TEST(CsvExporterFormat, IdTimeAndAmountColumnsAreNeverGuarded) {
    // Indexes 0, 1, 5, 11 and 12 are the id, the time, the amount, the fee and the coupon. An
    // apostrophe there would turn a negative number into text. Index 13, the name of the recorder,
    // is free text and does get one.
    QStringList cells(CsvExporter::kColumnCount, QString());
    cells[0] = QStringLiteral("-1");
    cells[1] = QStringLiteral("-2");
    cells[5] = QStringLiteral("-3.5");
    cells[11] = QStringLiteral("-4.0");
    cells[12] = QStringLiteral("-5.0");
    cells[13] = QStringLiteral("-name");
    QString row;
    CsvExporter::appendRow(row, cells, true);
    EXPECT_EQ(row, QStringLiteral("-1,-2,,,,-3.5,,,,,,-4.0,-5.0,'-name,,,,"));
    // The header row is written as it is.
    QString header;
    // The guard is off for the header, the one row whose texts are fixed.
    CsvExporter::appendRow(header, CsvExporter::getCsvTitle(), false);
    EXPECT_EQ(header, QString::fromUtf8("ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,"
                                        "账单标记,标签,账单图片,关联账单"));
}

TEST(CsvExporterFormat, DecimalsAreTheShortestTextThatReadsBack) {
    // Whole numbers keep a ".0" and minus zero loses its sign. Plain digits are used below 1e21
    // and down to 0.000001; beyond that the exponent form takes over, with a plus sign for large
    // values. 0.1 + 0.2 keeps its 17 digits, because a shorter text would read back as a different
    // double.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12, "12.0"},
        {0, "0.0"},
        {-0.0, "0.0"},
        {0.1, "0.1"},
        {-3.25, "-3.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789.12, "123456789.12"},
        {99999999999.99, "99999999999.99"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {-1e21, "-1e+21"},
        {1.5e300, "1.5e+300"},
        {0.000001, "0.000001"},
        {0.0000025, "0.0000025"},
        {1.5e-7, "1.5e-7"},
        {1e-7, "1e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = CsvExporter::formatDecimal(c.value);
        EXPECT_EQ(text, QLatin1String(c.text));
        if (c.value != 0) {
            // Compared without tolerance: the text has to give back the same double, also at both
            // ends of the range.
            EXPECT_EQ(text.toDouble(), c.value);
        }
    }
}

TEST(CsvExporterColumns, EachColumnOfABill) {
    ScopedTimeZone zone("Asia/Shanghai");
    Bill::setBillImageHost(QString());
    // No export is started on this object, so its path does not matter; parseData just turns a
    // bill into its cells.
    const CsvExporter exporter(QStringLiteral("/nowhere.csv"), englishTexts());

    // A spending with a subcategory, currency, accounts, fee, tags, two images.
    Bill full = csvBill(1712345678901234567, 12);
    // The zone is named here as well, so the expected 08:09:10 does not hang on how the local zone
    // was set.
    full.time = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), QTimeZone("Asia/Shanghai")).toSecsSinceEpoch();
    Category sub(QStringLiteral("Noodles"), 0);
    sub.id = 5;
    full.category = sub;
    Category top(QStringLiteral("Food"), 0);
    top.id = 4;
    // The category of the bill is the lower one and parentCategory the one above it. The cells
    // show them the other way round: first the parent, then the bill's own.
    full.parentCategory = top;
    full.extra.emplace();
    CurrencyExtra currency;
    currency.srcSymbol = QStringLiteral("USD");
    // The source symbol of this record takes the place of the base currency in column 7.
    full.extra->curr = currency;
    full.extra->transfee = 2.5;
    full.extra->flag = BillExtra::kFlagNotCount | BillExtra::kFlagNotBudget;
    full.fromact = QStringLiteral("Cash");
    full.targetact = QStringLiteral("Bank");
    full.remark = QStringLiteral("hot, spicy");
    Tag a;
    a.name = QStringLiteral("a");
    Tag b;
    b.name = QStringLiteral("b");
    full.tagList = QList<Tag>{a, b};
    // A bare key gets the image host in front and a style behind it, "!huge" when the key ends in
    // "_hg" and "!webporigin" for the other one here. The addresses are joined with a comma, so
    // the cell will need quotes when it is written.
    full.images = QStringList{QStringLiteral("k1"), QStringLiteral("k2_hg")};
    // These are raw cells: "hot, spicy" has no quotes yet, since quoting and guarding are the work
    // of appendRow. Tags are joined with "#", and both flags together give "nc&nb".
    EXPECT_EQ(exporter.parseData(full),
              (QStringList{"zt1712345678901234567", "2024-03-05 08:09:10", "Food", "Noodles", "Expense", "12.0", "USD",
                           "Cash", "Bank", "hot, spicy", "", "2.5", "", "Ann", "nc&nb", "a#b",
                           "https://billimg.zeltoapp.com/k1!webporigin,https://billimg.zeltoapp.com/k2_hg!huge", ""}));

    // Without a category: "Other" and nothing under it; the base currency.
    Bill bare = csvBill(2, 0.1);
    // The bill belongs to someone else and carries no user name, so the recorder cell, index 13,
    // stays empty.
    bare.userid = QStringLiteral("someone");
    const QStringList bareCells = exporter.parseData(bare);
    EXPECT_EQ(bareCells.mid(2, 5), (QStringList{"Other", "", "Expense", "0.1", "CNY"}));
    // The cells from the fee to the source bill. Without an extra none of them may fail or show a
    // 0.
    EXPECT_EQ(bareCells.mid(11, 7), (QStringList{"", "", "", "", "", "", ""}));

    // A top-level category stands in column 3; a nameless one is "Other".
    Bill topOnly = csvBill(3);
    // With no parent, the bill's own category moves up into the first category cell and the second
    // stays empty.
    topOnly.category = top;
    EXPECT_EQ(exporter.parseData(topOnly).mid(2, 2), (QStringList{"Food", ""}));
    Bill nameless = csvBill(4);
    nameless.category = Category(std::nullopt, 0);
    EXPECT_EQ(exporter.parseData(nameless).mid(2, 2), (QStringList{"Other", ""}));
    Bill namelessSub = csvBill(5);
    // "Other" stands in for the name of the bill's own category. With a parent present that is the
    // second cell, so a nameless parent leaves the first one empty.
    namelessSub.category = Category(std::nullopt, 0);
    namelessSub.parentCategory = Category(std::nullopt, 0);
    EXPECT_EQ(exporter.parseData(namelessSub).mid(2, 2), (QStringList{"", "Other"}));

    // Fee and coupon share one value; 0 leaves both empty.
    const struct {
        // The sign picks the column: 3 is a fee of "3.0", while -5 is a coupon and is written
        // without its sign as "5.0".
        double transfee;
        QString fee;
        QString coupon;
    } fees[] = {{0, "", ""}, {3, "3.0", ""}, {-5, "", "5.0"}, {0.01, "0.01", ""}};
    for (const auto& f : fees) {
        Bill withFee = csvBill(6);
        withFee.extra.emplace();
        withFee.extra->transfee = f.transfee;
        const QStringList cells = exporter.parseData(withFee);
        EXPECT_EQ(cells[11], f.fee) << f.transfee;
        EXPECT_EQ(cells[12], f.coupon) << f.transfee;
    }

    // Reimbursed: only a reimbursable bill that counts as reimbursed.
    Bill reimbursed = csvBill(7);
    reimbursed.type = Bill::kTypeBaoxiao;
    reimbursed.extra.emplace();
    // Two things must hold for the mark: the reimbursable type and this field. The checks below
    // take away one at a time.
    reimbursed.extra->baoxiaoed = 1;
    EXPECT_EQ(exporter.parseData(reimbursed)[10], QString::fromUtf8("是"));
    EXPECT_EQ(exporter.parseData(reimbursed)[4], QStringLiteral("Reimb."));
    reimbursed.extra->baoxiaoed = 0;
    EXPECT_EQ(exporter.parseData(reimbursed)[10], QString());
    // The type stays at the default spending, so the same field has no effect here.
    Bill spendMarked = csvBill(8);
    spendMarked.extra.emplace();
    spendMarked.extra->baoxiaoed = 1;
    EXPECT_EQ(exporter.parseData(spendMarked)[10], QString());

    // The source bill: bxsid wins over refundsid.
    Bill refund = csvBill(9);
    refund.type = Bill::kTypeRefund;
    refund.extra.emplace();
    refund.extra->refundsid = 123;
    EXPECT_EQ(exporter.parseData(refund)[17], QStringLiteral("zt123"));
    // refundsid is still set to 123, so this shows which of the two wins.
    refund.extra->bxsid = 77;
    EXPECT_EQ(exporter.parseData(refund)[17], QStringLiteral("zt77"));

    // The user name the bill carries wins; another user's bill has none.
    Bill named = csvBill(10);
    // Not the logged-in user, so the login name must not be used for this bill.
    named.userid = QStringLiteral("other");
    EXPECT_EQ(exporter.parseUserName(named), QString());
    named.userName = QStringLiteral("Bo");
    EXPECT_EQ(exporter.parseUserName(named), QStringLiteral("Bo"));
}

TEST(CsvExporterColumns, TheAccountCellsOfEachKindOfBill) {
    CsvExportTexts texts = englishTexts();
    // The ids the cases point to; 99 is missing here and stands for a deleted asset.
    texts.assetNames = {{11, QStringLiteral("Cash")}, {12, QStringLiteral("Bank")}, {13, QStringLiteral("Loan to Bo")}};
    struct Case {
        const char* what;
        int type;
        qint64 assetid, fromid, targetid;
        std::optional<QString> fromact, targetact;
        QString first, second;
    };
    // The type decides which ids are read. Ordinary bills show assetid alone; transfers and
    // repayments show fromid, then targetid. The debt bills mix them: lending pairs assetid with
    // fromid, borrowing pairs assetid with targetid, and interest puts fromid first and assetid
    // second. A carried name replaces the lookup unless it is empty.
    const Case cases[] = {
        {"spending", Bill::kTypeSpend, 11, -1, -1, std::nullopt, std::nullopt, "Cash", ""},
        {"income", Bill::kTypeIncome, 12, -1, -1, std::nullopt, std::nullopt, "Bank", ""},
        {"reimbursable", Bill::kTypeBaoxiao, 11, -1, -1, std::nullopt, std::nullopt, "Cash", ""},
        {"refund", Bill::kTypeRefund, 12, -1, -1, std::nullopt, std::nullopt, "Bank", ""},
        {"reimbursement received", Bill::kTypeBaoxiaoed, 12, -1, -1, std::nullopt, std::nullopt, "Bank", ""},
        {"transfer", Bill::kTypeTransfer, -1, 11, 12, std::nullopt, std::nullopt, "Cash", "Bank"},
        {"repayment", Bill::kTypeCreditRepay, -1, 12, 11, std::nullopt, std::nullopt, "Bank", "Cash"},
        {"lending", Bill::kTypeDebtLend, 11, 13, -1, std::nullopt, std::nullopt, "Cash", "Loan to Bo"},
        {"borrowing", Bill::kTypeDebtBorrow, 12, -1, 13, std::nullopt, std::nullopt, "Bank", "Loan to Bo"},
        {"interest", Bill::kTypeInterestReceived, 13, 12, -1, std::nullopt, std::nullopt, "Bank", "Loan to Bo"},
        {"no account", Bill::kTypeSpend, -1, -1, -1, std::nullopt, std::nullopt, "", ""},
        {"an asset that is gone", Bill::kTypeSpend, 99, -1, -1, std::nullopt, std::nullopt, "", ""},
        // the names the bill was made with win
        {"names carried", Bill::kTypeTransfer, -1, 11, 12, "Old cash", "Old bank", "Old cash", "Old bank"},
        {"empty names carried", Bill::kTypeTransfer, -1, 11, 12, "", "", "Cash", "Bank"},
    };
    const CsvExporter exporter(QStringLiteral("/nowhere.csv"), texts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bill for each case, so that no id or name is carried over from the one before.
        Bill bill = csvBill(1);
        bill.type = c.type;
        bill.assetid = c.assetid;
        bill.fromid = c.fromid;
        bill.targetid = c.targetid;
        bill.fromact = c.fromact;
        bill.targetact = c.targetact;
        const QStringList cells = exporter.parseData(bill);
        EXPECT_EQ(cells[7], c.first);
        EXPECT_EQ(cells[8], c.second);
    }
}

TEST(CsvExporterColumns, FlagsFollowTheInterfaceLanguage) {
    // The two latin marks are joined with "&", but the Chinese form for both is a phrase of its
    // own that shares its beginning, not the two single texts put together.
    const struct {
        int flag;
        const char* chinese;
        const char* latin;
    } cases[] = {
        {0, "", ""},
        {BillExtra::kFlagNotCount, "不计收支", "nc"},
        {BillExtra::kFlagNotBudget, "不计预算", "nb"},
        {BillExtra::kFlagNotCount | BillExtra::kFlagNotBudget, "不计收支&预算", "nc&nb"},
    };
    for (const auto& c : cases) {
        BillExtra extra;
        extra.flag = c.flag;
        EXPECT_EQ(CsvExporter::parseBillFlag(extra, true), QString::fromUtf8(c.chinese)) << c.flag;
        EXPECT_EQ(CsvExporter::parseBillFlag(extra, false), QString::fromUtf8(c.latin)) << c.flag;
    }
    // A bill without an extra has no flags and gives an empty cell.
    EXPECT_EQ(CsvExporter::parseBillFlag(std::nullopt, true), QString());
}

TEST(CsvExporterFile, TheBytesOfAWholeFile) {
    // In UTC the seconds 0 and 86399 are the first and last of 1970-01-01, so the expected times
    // can be written out by hand.
    ScopedTimeZone zone("UTC");
    TestHome home;
    const QString path = home.file(QStringLiteral("out.csv"));
    // An older, longer file is replaced, not appended to.
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new file, so leftovers at the end would show if the file were
        // overwritten without being cut.
        old.write(QByteArray(4096, 'z'));
    }
    Bill first = csvBill(1, 12);
    first.time = 0;
    first.remark = QStringLiteral("a\"b");
    Bill second = csvBill(2, -0.5);
    second.time = 86399;
    // Complete addresses are written as they are, without host or style; the comma between them
    // puts the cell in quotes.
    second.images = QStringList{QStringLiteral("http://x/1"), QStringLiteral("http://x/2")};
    CsvExporter exporter(path, englishTexts());
    // startExport is a coroutine; waitFor runs it to its end, so the file is complete when it is
    // read below.
    ASSERT_TRUE(QCoro::waitFor(exporter.startExport({first, second})));
    const QByteArray bytes = readExportFile(path);
    // The UTF-8 mark comes first and once. The line end stands before each bill row and not after
    // it, which is why the file does not end with one.
    const QByteArray expected =
        QByteArray("\xEF\xBB\xBF") +
        QString::fromUtf8("ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,账单标记,"
                          "标签,账单图片,关联账单")
            .toUtf8() +
        "\r\nzt1,1970-01-01 00:00:00,Other,,Expense,12.0,CNY,,,\"a\"\"b\",,,,Ann,,,,"
        "\r\nzt2,1970-01-01 23:59:59,Other,,Expense,-0.5,CNY,,,,,,,Ann,,,\"http://x/1,http://x/2\",";
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(bytes.endsWith("\r\n"));

    // No bills: the mark and the header alone, without a line end.
    ASSERT_TRUE(QCoro::waitFor(CsvExporter(path, englishTexts()).startExport({})));
    // The earlier export left a longer file at the same path; this one must replace it again.
    EXPECT_TRUE(readExportFile(path).startsWith("\xEF\xBB\xBF" "ID,"));
    EXPECT_FALSE(readExportFile(path).contains('\n'));
}

// The time column of a file is the local time of each bill, also on the
// days a clock change falls on, around midnight and before 1970.
TEST(CsvExporterFile, TimesAreLocalAcrossClockChanges) {
    // Set before the first time is built, since the expected texts and the export both use the
    // local zone.
    ScopedTimeZone zone("Europe/Berlin");
    TestHome home;
    const QString path = home.file(QStringLiteral("times.csv"));
    // At this moment the clocks go from 01:59:59 to 03:00:00, so spring - 1 and spring are one
    // second apart but more than an hour apart on paper.
    const qint64 spring = QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC).toSecsSinceEpoch();
    // Here 03:00 goes back to 02:00, so the hour from 02:00 runs twice: autumn - 3600 and autumn
    // both print 02:00:00.
    const qint64 autumn = QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC).toSecsSinceEpoch();
    // The list is not sorted and ends with a jump far back, so an offset remembered from the bill
    // before would show if it were used outside its range.
    const qint64 times[] = {spring - 3601, spring - 1, spring, spring + 1, spring + 7200,
                            autumn - 3600, autumn - 1, autumn, autumn + 3599, autumn + 86400,
                            QDateTime(QDate(2024, 6, 1), QTime(23, 59, 59)).toSecsSinceEpoch(),
                            QDateTime(QDate(2024, 6, 2), QTime(0, 0)).toSecsSinceEpoch(), -1, -86401, 0};
    QList<Bill> bills;
    QStringList expected;
    for (const qint64 t : times) {
        Bill b = csvBill(bills.size() + 1);
        b.time = t;
        bills.append(b);
        expected.append(QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    ASSERT_TRUE(QCoro::waitFor(CsvExporter(path, englishTexts()).startExport(bills)));
    QStringList written;
    const QList<QByteArray> lines = readExportFile(path).split('\n');
    // Starts at 1 to skip the header. The cell at index 1 is the time; the id before it has no
    // comma, so a plain split is enough.
    for (qsizetype i = 1; i < lines.size(); ++i) written.append(QString::fromUtf8(lines[i].split(',').value(1)));
    EXPECT_EQ(written, expected);
}

// The rows of a file are built as bytes straight from the bills; they must
// be the text the cells give (parseData, appendRow), byte for byte, for
// texts that need quotes, the formula guard or more than ASCII, for every
// kind of bill and amount, in zones with and without clock changes.
TEST(CsvExporterFile, TheRowsAreTheTextOfTheirCells) {
    // Besides quotes and guards these hold halves of surrogate pairs, which have no UTF-8 form,
    // and a null character. The byte path must treat them just as toUtf8 does with the text, and
    // must not stop at the null.
    const QString texts[] = {
        QString(), QStringLiteral("lunch"), QStringLiteral("  two  spaces "), QString::fromUtf8("午饭 / 面条"),
        QStringLiteral("a,b"), QStringLiteral("a\"b"), QStringLiteral("\""), QStringLiteral("line\nbreak"),
        QStringLiteral("cr\rinside"), QStringLiteral("tab\tinside"), QStringLiteral("=SUM(A1:A9)"),
        QStringLiteral("+86"), QStringLiteral("-5 off"), QStringLiteral("@user"), QStringLiteral("\tindented"),
        QStringLiteral("\rstart"), QStringLiteral("=HYPERLINK(\"x\",\"y\")"), QString::fromUtf8("=午饭,\"x\""),
        QString::fromUtf8("😀 emoji, \"q\""), QString(QChar(0xD800)) + QStringLiteral("lone"),
        QStringLiteral("x") + QString(QChar(0xDC00)), QString::fromUtf8("\xC2\x85nel"), QStringLiteral("#"),
        QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral(","),
    };
    // Values around the places where a shortcut for cents could go wrong: decimals a double cannot
    // hold exactly, such as 1.005 and 2.675, more digits than two, the switch to exponents, and
    // values that are not finite.
    const double moneys[] = {0, -0.0, 0.1, -3.25, 0.1 + 0.2, 123456789.12, 99999999999.99, 9999999999999.99,
                             1e13, 1e20, 1e21, -1e21, 1.5e300, 0.000001, 1.5e-7, 5e-324, 0.01, 0.29, 1.005,
                             9007199254740993.0, 100.10, 2.675, 0.005, 0.015, 999999.999,
                             std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()};
    // The times reach far below 0 and far ahead, so years outside the usual four digits are
    // formatted as well.
    const qint64 times[] = {0, -1, 86399, 1711846800, 1729990800, -62167219201, 253402300800, 1712345678};
    CsvExportTexts names = englishTexts();
    // Titles and names from the export texts need quotes and guards just as the bill texts do;
    // "-Ann," needs both at once.
    names.typeTitles.insert(Bill::kTypeIncome, QString::fromUtf8("收入,\"x\""));
    names.typeTitles.insert(Bill::kTypeTransfer, QStringLiteral("=Transfer"));
    names.loginUserName = QStringLiteral("-Ann,");
    names.assetNames = {{11, QStringLiteral("Cash")}, {12, QString::fromUtf8("银行,\"x\"")}, {13, QStringLiteral("+Loan")}};
    QList<Bill> bills;
    int i = 0;
    for (const QString& text : texts) {
        // 25 texts with 4 variants give 100 bills. The variant decides which parts a bill has,
        // while i runs on over them all, so amounts, times, types and ids are mixed differently
        // from text to text.
        for (int variant = 0; variant < 4; ++variant, ++i) {
            Bill b = csvBill(i - 3, moneys[i % std::size(moneys)]);
            // The ids start at -3, so minus signs and zero occur too. The smallest qint64 has no
            // positive counterpart, so writing its digits by negating it first would overflow.
            if (i == 1) b.id = std::numeric_limits<qint64>::min();
            b.userid = variant == 2 ? QStringLiteral("someone") : QStringLiteral("me");
            // The extra 3607 seconds per bill shift the hour, minute and second, so bills with the
            // same base time still differ.
            b.time = times[i % std::size(times)] + i * 3607;
            // Sixteen types in turn, of which typeTitles names just five; a type without a title
            // has to come out alike on both paths.
            b.type = QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 20, 21, 22, 8, 99}[i % 16];
            if (variant != 3) b.remark = text;
            // The ids run from 11 to 14 and 14 has no name, so the lookup also fails now and then.
            b.assetid = 11 + i % 4;
            b.fromid = 11 + (i + 1) % 4;
            b.targetid = 11 + (i + 2) % 4;
            if (variant & 1) b.fromact = text;
            if (variant == 2) b.targetact = text;
            if (variant == 1) b.userName = text;
            if (variant != 3) {
                // Variant 2 has nameless categories, variant 1 has a parent, variant 0 a category
                // alone, and variant 3 none at all.
                b.category = Category(variant == 2 ? std::optional<QString>() : std::optional<QString>(text), 0);
                if (variant == 1) b.parentCategory = Category(text + QStringLiteral("p"), 0);
                if (variant == 2) b.parentCategory = Category(std::nullopt, 0);
            }
            if (variant != 0) {
                b.extra.emplace();
                b.extra->transfee = QList<double>{0, 2.5, -5, 0.01, 1e-7, -1e22}[i % 6];
                b.extra->flag = i % 4;
                b.extra->baoxiaoed = i % 3 == 0 ? 1 : 0;
                // Bills 35 and 70 get both source ids, so the order of precedence is covered as
                // well.
                if (i % 5 == 0) b.extra->bxsid = 100 + i;
                if (i % 7 == 0) b.extra->refundsid = 200 + i;
                if (i % 3 == 1) {
                    CurrencyExtra currency;
                    // An even i leaves the symbol empty although the currency record is there.
                    currency.srcSymbol = i % 2 ? text : QString();
                    b.extra->curr = currency;
                }
                QList<Tag> tags;
                for (int k = 0; k < variant; ++k) {
                    Tag tag;
                    tag.name = k == 0 ? text : QStringLiteral("t%1").arg(k);
                    tags.append(tag);
                }
                // A tag without a name at the front, where a separator could go missing or be
                // doubled.
                if (variant == 3) tags.prepend(Tag());
                b.tagList = tags;
            }
            if (variant == 2) b.images = QStringList{text, QStringLiteral("http://x/%1").arg(i), QString()};
            // An empty list of images, as opposed to no list, which variants 0 and 3 have.
            if (variant == 1) b.images = QStringList{};
            bills.append(b);
        }
    }
    // Amounts: whole cents of every size, and doubles of every magnitude.
    std::mt19937_64 random(74);
    // The generator has a fixed seed, so a failure comes back with the same bills on the next run.
    for (int k = 0; k < 4000; ++k) {
        // Below 1e14 cents, shifted right by 0 to 39 bits, so the amounts run from twelve digits
        // before the point down to a few cents.
        const qint64 cents = qint64(random() % 100000000000000ULL) >> (k % 40);
        bills.append(csvBill(10000 + k, (k % 2 ? -1 : 1) * double(cents) / 100));
        double any = 0;
        const quint64 bits = random();
        // Copies random bits into a double, which gives every kind of exponent and now and then a
        // value that is not a number. memcpy is the defined way to do this; a pointer cast is not.
        std::memcpy(&any, &bits, sizeof any);
        bills.append(csvBill(20000 + k, any));
    }
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Shanghai"}) {
        SCOPED_TRACE(zone);
        // The bills hold seconds and were built before, so the same moments are formatted anew in
        // each zone. The expected text and the file are both made while this zone is set.
        ScopedTimeZone scoped(zone);
        for (const bool chinese : {false, true}) {
            TestHome home;
            const QString path = home.file(QStringLiteral("rows.csv"));
            names.chinese = chinese;
            CsvExporter exporter(path, names);
            // buildCsvText goes through the cells as text and startExport writes bytes directly,
            // so the two paths check each other. The mark is added here because the text does not
            // contain it.
            const QByteArray expected = QByteArray("\xEF\xBB\xBF") + exporter.buildCsvText(bills).toUtf8();
            ASSERT_TRUE(QCoro::waitFor(exporter.startExport(bills)));
            const QByteArray written = readExportFile(path);
            EXPECT_EQ(written.size(), expected.size());
            // The first line that differs, readably.
            const QList<QByteArray> writtenLines = written.split('\n');
            const QList<QByteArray> expectedLines = expected.split('\n');
            // Stops at the shorter of the two files and reports the first difference only; after
            // one shifted line the remaining ones would all differ.
            for (qsizetype line = 0; line < qMin(writtenLines.size(), expectedLines.size()); ++line) {
                if (writtenLines[line] != expectedLines[line]) {
                    ADD_FAILURE() << "line " << line << ": " << writtenLines[line].toStdString() << " instead of "
                                  << expectedLines[line].toStdString();
                    break;
                }
            }
            // EXPECT_TRUE on the comparison and not EXPECT_EQ, which would print both files in
            // full on a failure.
            EXPECT_TRUE(written == expected);
        }
    }
}

TEST(CsvExporterFile, AFileThatCannotBeWrittenLeavesNothingBehind) {
    TestHome home;
    // A folder that is a plain file: nothing can be made inside it, even
    // with every access right.
    const QString blocker = home.file(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    CsvExporter exporter(blocker + QStringLiteral("/out.csv"), englishTexts());
    // The failure is reported as a false result, with the reason kept in the writer.
    EXPECT_FALSE(QCoro::waitFor(exporter.startExport({csvBill(1)})));
    EXPECT_FALSE(exporter.writer().errorString().isEmpty());
    EXPECT_EQ(readExportFile(blocker), QByteArray("keep"));

    // Abandoning a file half written keeps the earlier file as it was.
    const QString path = home.file(QStringLiteral("kept.csv"));
    {
        // The earlier file whose content must outlast the abandoned export to the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    {
        CsvExporter half(path, englishTexts());
        half.begin();
        // One bill is handed over before the export is given up, so there is something to throw
        // away.
        half.appendBills({std::make_shared<Bill>(csvBill(1))});
        QFuture<bool> dropped = half.abandon();
        // Waits for the end before the result is read and before the exporter goes out of scope,
        // so the checks below see the final state of the folder.
        dropped.waitForFinished();
        EXPECT_FALSE(dropped.result());
    }
    EXPECT_EQ(readExportFile(path), QByteArray("earlier"));
    const QStringList left = QDir(home.path()).entryList(QDir::Files);
    // The complete list of files, so a temporary file left by the failed or the abandoned export
    // would show up here.
    EXPECT_EQ(left, (QStringList{"blocker", "kept.csv"}));
}

}  // namespace
