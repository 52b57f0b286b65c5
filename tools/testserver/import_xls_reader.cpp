// The xls reader of ImportFileReader, on libfreexl. The library reads only
// from a file: bytes in memory go to a private temporary file first,
// removed when the reading ends.
#include "import_file_reader.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryFile>
#include <freexl.h>

namespace {

// Closes the workbook on each way out of readXlsFile, including the early error returns. The
// handle stays null until freexl_open fills it, and a null handle is not closed.
struct XlsHandle {
    const void* handle = nullptr;
    ~XlsHandle() {
        if (handle) freexl_close(handle);
    }
};

// A number as the sheet shows it: whole numbers without a fraction, others
// with as many digits as reading back needs.
QString xlsNumberText(double value) {
    // 1200.0 gives "1200" and 12.5 gives "12.5". Whole values of 1e15 and beyond also take the
    // shortest form that reads back to the same double.
    if (value == double(qint64(value)) && value > -1e15 && value < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

ImportTable ImportFileReader::readXls(const QByteArray& bytes) {
    QTemporaryFile file;
    // The flush matters because freexl opens the path itself and would not see bytes still held in
    // Qt's write buffer.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return ImportTable::failed(QStringLiteral("The server cannot read the file now"));
    // The temporary file lives until this call has returned, so the workbook handle inside it is
    // closed before the file is removed.
    return readXlsFile(file.fileName());
}

ImportTable ImportFileReader::readXlsFile(const QString& path) {
    XlsHandle xls;
    if (freexl_open(QFile::encodeName(path).constData(), &xls.handle) != FREEXL_OK || !xls.handle)
        return ImportTable::failed(QStringLiteral("The file is not an xls workbook"));
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK)
        return ImportTable::failed(QStringLiteral("The xls file has no sheet"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK)
        return ImportTable::failed(QStringLiteral("The xls sheet is damaged"));

    ImportTable table;
    QString error;
    for (unsigned int r = 0; r < rows; ++r) {
        ImportRow row;
        // Counted from 1 and over blank rows too, so an error names the row that a spreadsheet
        // program shows.
        row.number = int(r) + 1;
        bool empty = true;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.handle, r, c, &cell) != FREEXL_OK)
                return ImportTable::failed(QStringLiteral("Row %1: the xls sheet is damaged").arg(row.number));
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = xlsNumberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
                break;
            default:
                break;
            }
            // Cells without a value, and cell types the switch does not handle, are passed over;
            // the next cell still goes to addCell with its own column index.
            if (text.isEmpty()) continue;
            // Cells of blanks alone are added to the row but do not make it count as filled.
            empty = empty && text.trimmed().isEmpty();
            if (!addCell(table, row, c, std::move(text), error)) return ImportTable::failed(error);
        }
        if (empty) continue;
        // Tested after the blank rows are dropped, so only filled rows use up the limit: exactly
        // kMaxRows of them pass and one more fails the file.
        if (int(table.rows.size()) >= kMaxRows)
            return ImportTable::failed(QStringLiteral("The file has more than %1 rows").arg(kMaxRows));
        table.rows.push_back(std::move(row));
    }
    return table;
}
