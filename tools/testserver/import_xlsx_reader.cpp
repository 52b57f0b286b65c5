// The xlsx reader of ImportFileReader: the archive is opened in memory with
// libzip (loaded at the first xlsx file, see ZipLibrary), its parts are
// read with QXmlStreamReader.
#include "import_file_reader.h"

#include <QXmlStreamReader>
#include <memory>

#include "zip_library.h"

namespace {

// Carries the library pointer because libzip's functions are reached through ZipLibrary; xlsxPart
// takes the same pointer back out of the deleter. zip_discard closes the archive without writing
// anything, and unique_ptr does not call it for a null archive.
struct ZipArchiveCloser {
    const ZipLibrary* zip;
    void operator()(zip_t* archive) const { zip->zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

// The part's bytes; none when the archive has no such part. A part that
// unpacks to more than the bound is refused (its stated size is not
// trusted: reading stops one byte past the bound).
std::optional<QByteArray> xlsxPart(const ZipArchive& archive, const QString& name, QString& error) {
    const ZipLibrary& zip = *archive.get_deleter().zip;
    zip_file_t* file = zip.zip_fopen(archive.get(), name.toUtf8().constData(), 0);
    // `error` stays as it was here. That is how callers tell a part that is absent (none, no
    // error) from one that is damaged or too large (none, with an error).
    if (!file) return std::nullopt;
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip.zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            error = QStringLiteral("The xlsx file is damaged (%1)").arg(name);
            zip.zip_fclose(file);
            return std::nullopt;
        }
        if (got == 0) break;
        // Checked before the append, so `bytes` never grows past kMaxXmlBytes, whatever the chunk
        // just read holds.
        if (bytes.size() + got > ImportFileReader::kMaxXmlBytes) {
            error = QStringLiteral("The xlsx file unpacks to more than the server reads");
            zip.zip_fclose(file);
            return std::nullopt;
        }
        bytes.append(buffer, qsizetype(got));
    }
    zip.zip_fclose(file);
    return bytes;
}

// The text of the element the reader stands on, with the texts of every
// <t> inside it (a shared string made of runs).
QString xlsxRunsText(QXmlStreamReader& xml) {
    QString text;
    // Copied, because the view from xml.name() does not outlive the next readNext(). The function
    // serves both <si> and <is> and stops at the matching end tag, leaving the reader there.
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == end) break;
        // Runs holding "12" and ".50" give "12.50". readElementText moves on to the end of the
        // <t>, so the test for phonetic runs below sees no start element after it.
        if (xml.isStartElement() && xml.name() == u"t") text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // Phonetic runs are a reading aid, not the cell's text.
        if (xml.isStartElement() && xml.name() == u"rPh") xml.skipCurrentElement();
    }
    return text;
}

// Column index (0 for A) of a cell reference such as "BC12"; -1 when it
// has none.
int xlsxColumnOf(QStringView reference) {
    // Letters are digits of base 26 running from 1 to 26: for "BC12", B gives 2, C gives 2 * 26 +
    // 3 = 55, and the index returned is 54. The first character that is not a capital letter ends
    // the reading.
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        if (c >= u'A' && c <= u'Z') column = column * 26 + (c.unicode() - u'A' + 1);
        else break;
        // A fourth letter makes the reference invalid, which also keeps the column small: "ZZZ" is
        // index 18277.
        if (++letters > 3) return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// The path of the first sheet, from the workbook and its relations.
QString xlsxFirstSheet(const ZipArchive& archive, QString& error) {
    // When either part is absent, the usual path of the first sheet is tried. A damaged part ends
    // up there as well, but leaves its message in `error`, which readXlsx tests before it uses the
    // sheet.
    const auto workbook = xlsxPart(archive, QStringLiteral("xl/workbook.xml"), error);
    const auto relations = xlsxPart(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), error);
    if (!workbook || !relations) return QStringLiteral("xl/worksheets/sheet1.xml");
    QString relation;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd() && relation.isEmpty()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"sheet") continue;
        // name() is the local name, so an "r:id" attribute matches under any prefix, while
        // "sheetId" does not. The loop ends at the first sheet that gives an id.
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == u"id") relation = attribute.value().toString();
    }
    QXmlStreamReader rels(*relations);
    while (!rels.atEnd()) {
        rels.readNext();
        if (!rels.isStartElement() || rels.name() != u"Relationship") continue;
        if (rels.attributes().value(QLatin1String("Id")) != relation) continue;
        // The target may be absolute or relative to xl: "/xl/worksheets/sheet1.xml" and
        // "worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml", as archive names have no
        // leading slash.
        QString target = rels.attributes().value(QLatin1String("Target")).toString();
        // Only a part inside the archive's xl folder is read.
        if (target.startsWith(u'/')) target.remove(0, 1);
        else target.prepend(QStringLiteral("xl/"));
        if (target.contains(QLatin1String(".."))) break;
        return target;
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

}  // namespace

ImportTable ImportFileReader::readXlsx(const QByteArray& bytes) {
    const ZipLibrary* zip = ZipLibrary::get();
    if (!zip) return ImportTable::failed(QStringLiteral("The server cannot read xlsx files now"));
    zip_error_t zipError;
    zip->zip_error_init(&zipError);
    // The 0 tells libzip not to free the buffer. It reads straight from `bytes`, which therefore
    // has to outlive the archive.
    zip_source_t* source = zip->zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zipError);
    if (!source) {
        zip->zip_error_fini(&zipError);
        return ImportTable::failed(QStringLiteral("The xlsx file cannot be opened"));
    }
    // On success the archive owns the source. On failure the source still belongs to this
    // function, which is why zip_source_free is called only in the branch below; calling it after
    // a successful open would release it twice.
    ZipArchive archive(zip->zip_open_from_source(source, ZIP_RDONLY, &zipError), ZipArchiveCloser{zip});
    zip->zip_error_fini(&zipError);
    if (!archive) {
        zip->zip_source_free(source);
        return ImportTable::failed(QStringLiteral("The file is not an xlsx workbook"));
    }

    QString error;
    // A cell of type "s" holds an index into this list, so each <si> is appended in file order,
    // even an empty one; leaving one out would shift the texts of all later cells.
    QStringList shared;
    qint64 sharedChars = 0;
    if (const auto strings = xlsxPart(archive, QStringLiteral("xl/sharedStrings.xml"), error)) {
        QXmlStreamReader xml(*strings);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                QString text = xlsxRunsText(xml);
                if (text.size() > kMaxCellChars)
                    return ImportTable::failed(QStringLiteral("A text of the xlsx file is longer than %1 characters")
                                                   .arg(kMaxCellChars));
                // The texts are held to the bound of the cells that name them.
                sharedChars += text.size();
                if (sharedChars > kMaxTableChars) return ImportTable::failed(tooMuchTextError());
                shared.append(std::move(text));
                if (shared.size() > qsizetype(kMaxRows) * kMaxColumns)
                    return ImportTable::failed(QStringLiteral("The xlsx file holds too many texts"));
            }
        }
        // atEnd() is also true after a parse error, so the loop ends in the same way for a broken
        // part and a complete one; only hasError() tells them apart.
        if (xml.hasError()) return ImportTable::failed(QStringLiteral("The xlsx file's texts are damaged"));
    }
    // A workbook without shared strings is accepted and leaves the list empty. A cell that then
    // names a shared text fails at its index check.
    if (!error.isEmpty()) return ImportTable::failed(error);

    const QString sheetName = xlsxFirstSheet(archive, error);
    const auto sheet = xlsxPart(archive, sheetName, error);
    if (!error.isEmpty()) return ImportTable::failed(error);
    if (!sheet) return ImportTable::failed(QStringLiteral("The xlsx file has no sheet"));

    ImportTable table;
    QXmlStreamReader xml(*sheet);
    // Holds a value from a <row> tag until finishRow takes it; cells met while it is empty are
    // ignored.
    std::optional<ImportRow> row;
    int lastRow = 0;
    // Moves the open row into the table, or drops it when its cells hold only blanks. It does
    // nothing when no row is open, so it can be called at a row's end, before a new row and after
    // the loop. False means that `error` has been set.
    auto finishRow = [&]() -> bool {
        if (!row) return true;
        bool empty = true;
        for (const QString& cell : row->cells) empty = empty && cell.trimmed().isEmpty();
        if (!empty) {
            if (int(table.rows.size()) >= kMaxRows) {
                error = QStringLiteral("The file has more than %1 rows").arg(kMaxRows);
                return false;
            }
            table.rows.push_back(std::move(*row));
        }
        row.reset();
        return true;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"row") {
            if (!finishRow()) return ImportTable::failed(error);
            continue;
        }
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"row") {
            if (!finishRow()) return ImportTable::failed(error);
            bool numbered = false;
            const int number = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
            row = ImportRow();
            // Row numbers only go up: after row 7, r="12" gives 12, while a missing, unreadable or
            // lower number gives 8.
            row->number = numbered && number > lastRow ? number : lastRow + 1;
            lastRow = row->number;
            continue;
        }
        if (xml.name() != u"c" || !row) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString type = attributes.value(QLatin1String("t")).toString();
        const QStringView reference = attributes.value(QLatin1String("r"));
        // A cell without a reference takes the place after the cells the row already has.
        const int column = reference.isEmpty() ? int(row->cells.size()) : xlsxColumnOf(reference);
        if (column < 0) return ImportTable::failed(QStringLiteral("Row %1: a cell has no column").arg(row->number));
        QString value;
        bool inlineText = false;
        // Reads up to the end of this <c>. Each branch leaves the reader on the end tag of the
        // child it handled, so the loop goes on with the next child.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c") break;
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"v") {
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == u"is") {
                value = xlsxRunsText(xml);
                inlineText = true;
            } else {
                // A formula's text is not its value.
                xml.skipCurrentElement();
            }
        }
        // An inline text is already the value, so it is not looked up even when the cell's type is
        // "s".
        if (type == u"s" && !inlineText) {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            if (!ok || index < 0 || index >= shared.size())
                return ImportTable::failed(QStringLiteral("Row %1: a cell names a text the file does not hold").arg(row->number));
            value = shared.at(index);
        } else if (type == u"b") {
            value = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
        if (!addCell(table, *row, column, std::move(value), error)) return ImportTable::failed(error);
    }
    // Needed after the loop because a parse error also ends it; the rows gathered so far are
    // dropped rather than returned as a shorter table.
    if (xml.hasError()) return ImportTable::failed(QStringLiteral("The xlsx sheet is damaged: %1").arg(xml.errorString()));
    if (!finishRow()) return ImportTable::failed(error);
    return table;
}
