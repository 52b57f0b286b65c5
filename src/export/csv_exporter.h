#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "export/base_exporter.h"

// What the cells of an export take from the running program, read once on
// the UI thread when the export starts, so that the rows can be built on
// the writer's thread: the interface language's texts and the user.
struct CsvExportTexts {
    bool chinese = false;          // flag cells in Chinese
    QString otherCategory;         // a bill without a (named) category
    QHash<int, QString> typeTitles;  // type code -> title without category
    QString baseCurrency;          // bills without a source currency
    QString loginUserId;           // empty while logged out
    QString loginUserName;
    // The user's assets of every status by id: the account cells of a bill
    // that does not carry the names itself.
    QHash<qint64, QString> assetNames;

    // From the interface language, the user's base currency, the
    // logged-in user and the local asset table as they are now.
    static CsvExportTexts current();
    // The interface language's part alone: flags, the "other" text and the
    // type titles.
    static CsvExportTexts ofLanguage();
    // The type's title; the "other" text for a code without one.
    QString typeTitle(int type) const;
};

// Writes bills as CSV: UTF-8 with a byte-order mark, the 18 fixed Chinese
// titles, then one row per bill in the order given; rows are separated by
// CR LF with none after the last. A cell is quoted only when it holds a
// comma, a double quote, CR or LF (inner quotes doubled). A text cell
// that a spreadsheet would take for a formula (starting with =, +, -, @,
// TAB or CR) gets a leading apostrophe; ids, times and amounts never do.
//
// The rows can be written in one call (startExport) or in batches
// (begin, appendBills, finish) so that a long list never sits in memory
// whole; the rows are built as UTF-8 bytes straight from the bills and
// written on the writer's thread. parseData, appendRow and buildCsvText
// give the same text cell by cell as QStrings.
class CsvExporter : public BaseExporter<QList<Bill>> {
public:
    using BillPtrs = QList<std::shared_ptr<Bill>>;

    static constexpr int kColumnCount = 18;

    explicit CsvExporter(const QString& file, CsvExportTexts texts = CsvExportTexts::current());

    // The whole file from the list; true once it is on the disk.
    QCoro::Task<bool> startExport(QList<Bill> bills) override;

    // Batches: the byte-order mark and the titles, then the rows of each
    // batch, then the file takes the target's place. Each future answers
    // whether the file is fine so far.
    QFuture<bool> begin();
    QFuture<bool> appendBills(BillPtrs bills);
    QFuture<bool> finish();
    // Drops what was written; the target stays as it was.
    QFuture<bool> abandon();
    // The bytes appendBills writes for the bills (each row after a line
    // end), built on the calling thread.
    QByteArray rowsOf(const BillPtrs& bills) const;

    // --- cells ---------------------------------------------------------------
    static QStringList getCsvTitle();
    // The 18 cells of the bill, before quoting and the formula guard.
    QStringList parseData(const Bill& bill) const;
    static QString wrapBillId(qint64 id);
    // "zt" and the reimbursed bill ("bxsid"), else the refunded one
    // ("refundsid"); none without either.
    static std::optional<QString> getSourceBillId(const Bill& bill);
    static QString parseTags(const std::optional<QList<Tag>>& tags);
    static QString parseBillFlag(const std::optional<BillExtra>& extra, bool chinese);
    QString parseUserName(const Bill& bill) const;
    static QString parseRealImageUrls(const std::optional<QStringList>& images);
    // The two account cells: the account the money is in (the one it
    // leaves for a transfer or repayment), then the other side (the target,
    // or the debt or loan of a debt bill). A name the bill carries wins
    // over the asset table's.
    static std::pair<QString, QString> parseAccounts(const CsvExportTexts& texts, const Bill& bill);
    // The ids of the assets of those two cells (-1 or 0: none).
    static std::pair<qint64, qint64> accountIds(const Bill& bill);
    // The bill's time in local time, "yyyy-MM-dd HH:mm:ss".
    static QString formatTime(qint64 seconds);

    // --- text rules ------------------------------------------------------------
    // The shortest decimal that reads back as the same double: "12.0",
    // "0.1", "0.0", "-3.25", "1e+21", "1.5e-7"; plain notation from 1e-6 up
    // to 1e21, "." in every locale.
    static QString formatDecimal(double value);
    // Whether a column holds text that the formula guard applies to (not
    // the id, time, amount, fee and coupon columns), by 0-based index.
    static bool isGuardedColumn(int column);
    // Appends the cells as one CSV row (no line end).
    static void appendRow(QString& out, const QStringList& cells, bool guard);
    // The header and the rows of the bills as the file's text after the
    // byte-order mark.
    QString buildCsvText(const QList<Bill>& bills) const;

    const CsvExportTexts& texts() const { return *_texts; }

    // The texts as the cells the rows write them, made once an exporter.
    struct Cells;

private:
    // The rows of the bills, each after a line end, in UTF-8.
    static QByteArray _rowsOf(const Cells& cells, const BillPtrs& bills);
    static QStringList _parseData(const CsvExportTexts& texts, const Bill& bill);
    static QString _parseUserName(const CsvExportTexts& texts, const Bill& bill);

    // Shared with the writer's thread, which may still be building rows
    // while the exporter goes.
    std::shared_ptr<const CsvExportTexts> _texts;
    std::shared_ptr<const Cells> _cells;
};
