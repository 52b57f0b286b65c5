#include "import_file_reader.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <utility>

namespace {

// Counts the commas and tabs outside quotes in the first lines: the more
// frequent one separates the cells.
QChar csvSeparatorOf(const QString& text) {
    qsizetype commas = 0, tabs = 0;
    int lines = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size() && lines < 40; ++i) {
        const QChar c = text.at(i);
        if (c == u'"') quoted = !quoted;
        else if (!quoted && c == u',') ++commas;
        else if (!quoted && c == u'\t') ++tabs;
        else if (!quoted && c == u'\n') ++lines;
    }
    return tabs > commas ? QChar(u'\t') : QChar(u',');
}

// Whether the text is empty once trimmed.
bool isBlank(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace()) return false;
    return true;
}

bool rowIsEmpty(const ImportRow& row) {
    for (const QString& cell : row.cells)
        if (!isBlank(cell)) return false;
    return true;
}

}  // namespace

ImportTable ImportFileReader::read(const QByteArray& bytes) {
    if (bytes.isEmpty()) return ImportTable::failed(QStringLiteral("The file is empty"));
    if (bytes.size() > kMaxFileBytes) return ImportTable::failed(QStringLiteral("The file is larger than 20 MB"));
    if (bytes.startsWith(QByteArrayLiteral("PK\x03\x04"))) return readXlsx(bytes);
    if (bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))) return readXls(bytes);
    return readCsv(bytes);
}

ImportTable ImportFileReader::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return ImportTable::failed(QStringLiteral("The server cannot read the file now"));
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) && bytes.size() <= kMaxFileBytes)
        return readXlsFile(path);
    return read(bytes);
}

namespace {

std::optional<QString> importDecoded(const char* encoding, const QByteArray& data) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) return std::nullopt;
    QString text = decoder.decode(data);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// The length of the first bytes of a UTF-8 sequence that the bytes end
// with (a lead byte and fewer continuation bytes than it announces); 0
// when they end with a whole character.
int utf8CutTail(const QByteArray& bytes) {
    for (int back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        return length > back ? back : 0;
    }
    return 0;
}

// The row the text's end is on.
int rowAtEnd(const QString& text) { return int(text.count(QLatin1Char('\n'))) + 1; }

}  // namespace

std::optional<QString> ImportFileReader::decodeText(const QByteArray& bytes, int* cutRow) {
    QByteArray body = bytes;
    const bool bom = body.startsWith(QByteArrayLiteral("\xEF\xBB\xBF"));
    if (bom) body.remove(0, 3);
    if (auto text = importDecoded("UTF-8", body)) return text;
    // A file cut inside its last character reads but for its last bytes:
    // said as such, with the row it is in, not as a file of no text (nor
    // read as another encoding).
    if (const int cut = utf8CutTail(body); cut > 0) {
        if (auto text = importDecoded("UTF-8", body.chopped(cut))) {
            if (cutRow) *cutRow = rowAtEnd(*text);
            return std::nullopt;
        }
    }
    if (bom) return std::nullopt;
    // GB18030 is no encoding Qt holds itself: the decoder is made by its
    // name, which Qt looks up in ICU. It reads GBK and GB2312 as well.
    if (auto text = importDecoded("GB18030", body)) return text;
    for (int cut = 1; cut <= 3 && cut < body.size(); ++cut) {
        if (auto text = importDecoded("GB18030", body.chopped(cut))) {
            if (cutRow) *cutRow = rowAtEnd(*text);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString ImportFileReader::tooMuchTextError() {
    return QStringLiteral("The file holds more than %1 million characters of text").arg(kMaxTableChars / 1000000);
}

bool ImportFileReader::addCell(ImportTable& table, ImportRow& row, int column, QString text, QString& error) {
    if (column >= kMaxColumns) {
        // Columns beyond the last one any platform uses hold nothing we
        // read; an empty one costs nothing, a filled one is refused.
        if (isBlank(text)) return true;
        error = QStringLiteral("Row %1 has more than %2 columns").arg(row.number).arg(kMaxColumns);
        return false;
    }
    if (text.size() > kMaxCellChars) {
        error = QStringLiteral("Row %1, column %2: the cell is longer than %3 characters")
                    .arg(row.number)
                    .arg(column + 1)
                    .arg(kMaxCellChars);
        return false;
    }
    table.chars += text.size();
    if (table.chars > kMaxTableChars) {
        error = tooMuchTextError();
        return false;
    }
    while (row.cells.size() < column) row.cells.append(QString());
    if (row.cells.size() == column) row.cells.append(std::move(text));
    else row.cells[column] = std::move(text);
    return true;
}

ImportTable ImportFileReader::readCsv(const QByteArray& bytes) {
    int cutRow = 0;
    const std::optional<QString> decoded = decodeText(bytes, &cutRow);
    if (!decoded && cutRow > 0)
        return ImportTable::failed(
            QStringLiteral("Row %1: the file ends inside a character: is it cut short?").arg(cutRow));
    if (!decoded) return ImportTable::failed(QStringLiteral("The file is neither UTF-8 nor GB18030 text"));
    const QString& text = *decoded;
    if (text.contains(QChar(u'\0'))) return ImportTable::failed(QStringLiteral("The file is not a CSV text"));
    const QChar separator = csvSeparatorOf(text);

    ImportTable table;
    table.csv = true;
    ImportRow row;
    row.number = 1;
    QString cell;
    bool quoted = false;
    bool wasQuoted = false;
    QString error;
    // Rows of a file have the same cells, mostly: the next row makes room
    // for as many as the last one had.
    qsizetype lastCells = 0;
    auto endCell = [&]() {
        const bool added = addCell(table, row, int(row.cells.size()), std::exchange(cell, QString()), error);
        wasQuoted = false;
        return added;
    };
    auto endRow = [&]() {
        if (!endCell()) return false;
        const int next = row.number + 1;
        lastCells = row.cells.size();
        if (!rowIsEmpty(row)) {
            if (int(table.rows.size()) >= kMaxRows) {
                error = QStringLiteral("The file has more than %1 rows").arg(kMaxRows);
                return false;
            }
            table.rows.push_back(std::move(row));
        }
        row = ImportRow();
        row.number = next;
        row.cells.reserve(lastCells);
        return true;
    };
    auto tooLong = [&]() {
        return ImportTable::failed(QStringLiteral("Row %1, column %2: the cell is longer than %3 characters")
                                       .arg(row.number)
                                       .arg(row.cells.size() + 1)
                                       .arg(kMaxCellChars));
    };
    const QChar* const chars = text.constData();
    const qsizetype size = text.size();
    // Appends the characters from `i` up to the first that `stops` (at
    // least one), never more than one past the longest cell, and moves `i`
    // past them; false when the cell is then too long.
    auto appendRun = [&](qsizetype& i, auto stops) {
        const qsizetype limit = std::min(size, i + qMax<qsizetype>(1, kMaxCellChars + 1 - cell.size()));
        qsizetype end = i + 1;
        while (end < limit && !stops(chars[end])) ++end;
        cell.append(chars + i, end - i);
        i = end;
        return cell.size() <= kMaxCellChars;
    };
    const auto quote = [](QChar c) { return c == u'"'; };
    const auto special = [separator](QChar c) { return c == u'"' || c == separator || c == u'\r' || c == u'\n'; };
    for (qsizetype i = 0; i < size;) {
        const QChar c = chars[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < size && chars[i + 1] == u'"') {
                    cell.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
                ++i;
                if (cell.size() > kMaxCellChars) return tooLong();
            } else if (!appendRun(i, quote)) {
                return tooLong();
            }
            continue;
        }
        if (c == u'"' && !wasQuoted && isBlank(cell)) {
            cell.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == separator) {
            if (!endCell()) return ImportTable::failed(error);
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < size && chars[i + 1] == u'\n') ++i;
            if (!endRow()) return ImportTable::failed(error);
        } else {
            if (!appendRun(i, special)) return tooLong();
            continue;
        }
        ++i;
    }
    if (quoted) return ImportTable::failed(QStringLiteral("Row %1: a quoted cell is never closed").arg(row.number));
    // Text after the last line end: a last row without its line end.
    const bool unended = size > 0 && chars[size - 1] != u'\n' && chars[size - 1] != u'\r';
    const int lastNumber = row.number;
    const size_t rowsBefore = table.rows.size();
    if (!endRow()) return ImportTable::failed(error);
    if (unended && table.rows.size() > rowsBefore) table.cutRow = lastNumber;
    return table;
}
