#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One row of an import file: its cells as text, and its number in the
// file (1 for the first row or CSV record), for the messages that name it.
struct ImportRow {
    int number = 0;
    QStringList cells;
};

// The first sheet of an import file, or why it cannot be read.
struct ImportTable {
    std::vector<ImportRow> rows;
    QString error;  // empty when the file was read
    // The characters of all its cells, as the reading counts them.
    qint64 chars = 0;
    // A CSV file, whose rows write every cell of the header.
    bool csv = false;
    // The number of the last row when the file ends inside it (a CSV file
    // without a line end after its last row), else 0.
    int cutRow = 0;

    bool ok() const { return error.isEmpty(); }
    static ImportTable failed(const QString& why) {
        ImportTable table;
        table.error = why;
        return table;
    }
};

// Reads the files people import: CSV (UTF-8 with or without its byte-order
// mark, else GB18030; cells separated by commas or tabs), xlsx and xls
// (the first sheet). The kind comes from the bytes, never from a name the
// client gave. Everything is bounded: the file, the rows, the columns, one
// cell's text, the text of all cells together (a workbook's few bytes may
// name one long text in every cell) and, for xlsx, the unpacked parts of
// the archive and its texts; a file beyond a bound is refused with a
// message, never cut short.
//
// Pure functions of the bytes. The server runs them only in the child
// process of ImportReader (zelto-import-reader), never in its own memory.
class ImportFileReader {
public:
    static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
    static constexpr int kMaxRows = 100000;
    static constexpr int kMaxColumns = 64;
    static constexpr int kMaxCellChars = 4096;
    // The text of all cells of a file: what the largest CSV file holds.
    static constexpr qint64 kMaxTableChars = kMaxFileBytes;
    // What one part of an xlsx archive may unpack to.
    static constexpr qint64 kMaxXmlBytes = 96 * 1024 * 1024;

    static ImportTable read(const QByteArray& bytes);
    // The same of a file; an xls workbook is read from the file itself.
    static ImportTable readFile(const QString& path);

    static ImportTable readCsv(const QByteArray& bytes);
    static ImportTable readXlsx(const QByteArray& bytes);
    static ImportTable readXls(const QByteArray& bytes);
    static ImportTable readXlsFile(const QString& path);

    // The CSV text of the bytes: UTF-8 (its byte-order mark dropped) when
    // they are valid UTF-8, else GB18030; none when neither reads them, with
    // `cutRow` set when they would but for a character cut off at the end
    // (the number of the row it is in).
    static std::optional<QString> decodeText(const QByteArray& bytes, int* cutRow = nullptr);

    // Adds a cell to the row of the table, checking the bounds; false with
    // the error set when one is passed.
    static bool addCell(ImportTable& table, ImportRow& row, int column, QString text, QString& error);
    static QString tooMuchTextError();
};
