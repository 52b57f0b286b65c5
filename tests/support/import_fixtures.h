/*
 * Builds import files in memory as byte arrays: a statement text, and workbooks from a Sheet of
 * text and number cells. xlsxOf turns the cells into XML parts and hands them to zipOf, which
 * packs them and adds the central directory. xlsOf writes the cells as BIFF records, joins them to
 * the workbook globals and wraps the stream in a compound file. Both put texts in a shared list
 * and refer to them by index, and both rest on the little-endian helpers. Many offsets and sizes
 * are taken from a buffer's length at that moment, so the order of the appends matters.
 */
#pragma once

// Small import files made in the tests themselves: an xlsx workbook (a zip
// archive of stored parts) and an xls workbook (a compound file holding a
// BIFF8 stream), each with one sheet of the given cells. Written out by the
// formats' rules, independent of the readers the server uses.
#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cstring>
#include <utility>
#include <variant>
#include <vector>

namespace import_fixtures {

// A payment statement as its platform (66) writes it: a preamble, the
// header, the bills, each with the remark given.
inline QString statementText(int bills, const QString& remark = QString()) {
    QString text = QStringLiteral("支付宝交易记录明细查询\r\n账号:[someone@example.com]\r\n"
                                  "交易时间,交易分类,交易对方,商品说明,收/支,金额,收/付款方式,交易状态,备注\r\n");
    // Days cycle through 01 to 28 and amounts through 10.50 to 99.50, so any count gives valid
    // dates: bill 28 is dated 2024-03-01 with 38.50. The remark is filled in last, so a % sequence
    // in it is not taken for a placeholder, but it is not quoted: a comma in it would add a
    // column.
    for (int i = 0; i < bills; ++i)
        text += QStringLiteral("2024-03-%1 18:20:00,餐饮美食,面馆,牛肉面%2,支出,%3.50,余额宝,交易成功,%4\r\n")
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i)
                    .arg(10 + i % 90)
                    .arg(remark);
    return text;
}

// A cell: a text, or a number (with `date` a date-formatted number).
struct Cell {
    std::variant<QString, double> value;
    // Looked at for numbers only; both workbook writers ignore it for texts.
    bool date = false;
    // Needed beside the QString constructor: a literal in a braced Sheet would otherwise take two
    // user-defined conversions, which the language does not allow.
    Cell(const char* text) : value(QString::fromUtf8(text)) {}
    Cell(const QString& text) : value(text) {}
    Cell(double number, bool isDate = false) : value(number), date(isDate) {}
};
using Sheet = std::vector<std::vector<Cell>>;

inline void putLe16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
inline void putLe32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

inline quint32 crc32Of(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of the
        // checksum. Below, 0 - (crc & 1) is all ones or zero, which applies the polynomial just
        // when the low bit is set.
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive of the parts, stored as they are or deflated.
inline QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& parts, bool deflated = false) {
    QByteArray out, central;
    // Each part is written twice: a local header with the data to out, and a matching directory
    // record to central, which can only follow once all parts are placed. In the deflated case
    // mid(6) drops the 4-byte size and the 2-byte zlib header, and chopped(4) the checksum at the
    // end.
    for (const auto& [name, data] : parts) {
        // qCompress writes the size, a zlib header and trailer around the
        // raw deflate stream a zip archive holds.
        const QByteArray packed = deflated ? qCompress(data, 9).mid(6).chopped(4) : data;
        const quint16 method = deflated ? 8 : 0;
        const QByteArray file = name.toUtf8();
        // Taken before the local header is appended, since the directory record has to point at
        // that header and not at the data.
        const quint32 offset = quint32(out.size());
        // The checksum covers the unpacked data, even when the part is deflated.
        const quint32 crc = crc32Of(data);
        putLe32(out, 0x04034b50);
        putLe16(out, 20);
        putLe16(out, 0);
        putLe16(out, method);
        putLe16(out, 0);
        putLe16(out, 0x21);
        putLe32(out, crc);
        putLe32(out, quint32(packed.size()));
        putLe32(out, quint32(data.size()));
        putLe16(out, quint16(file.size()));
        putLe16(out, 0);
        out += file;
        out += packed;
        putLe32(central, 0x02014b50);
        putLe16(central, 20);
        putLe16(central, 20);
        putLe16(central, 0);
        putLe16(central, method);
        putLe16(central, 0);
        putLe16(central, 0x21);
        putLe32(central, crc);
        putLe32(central, quint32(packed.size()));
        putLe32(central, quint32(data.size()));
        putLe16(central, quint16(file.size()));
        putLe16(central, 0);
        putLe16(central, 0);
        putLe16(central, 0);
        putLe16(central, 0);
        putLe32(central, 0);
        putLe32(central, offset);
        central += file;
    }
    // Must be read before central is appended, or it would point past the directory.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    putLe32(out, 0x06054b50);
    putLe16(out, 0);
    putLe16(out, 0);
    // The count is given for this disk and for the whole archive, which are the same here.
    putLe16(out, quint16(parts.size()));
    putLe16(out, quint16(parts.size()));
    putLe32(out, quint32(central.size()));
    putLe32(out, centralOffset);
    putLe16(out, 0);
    return out;
}

inline QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

inline QString columnName(int column) {
    QString name;
    // Letters count from 1, without a zero digit, hence the c - 1: column 25 is Z, 26 is AA, and
    // 27 starts with c = 28, gives B, then c = 1 gives A, so AB.
    for (int c = column + 1; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// An xlsx workbook: texts of the first column go inline, all others to the
// shared strings; numbers as they are.
inline QByteArray xlsxOf(const Sheet& sheet) {
    QStringList shared;
    QString rows;
    for (size_t r = 0; r < sheet.size(); ++r) {
        rows += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (size_t c = 0; c < sheet[r].size(); ++c) {
            const Cell& cell = sheet[r][c];
            const QString ref = columnName(int(c)) + QString::number(r + 1);
            if (const QString* text = std::get_if<QString>(&cell.value)) {
                // An empty text leaves a gap: no cell is written, but later cells keep their own
                // column because ref comes from c.
                if (text->isEmpty()) continue;
                if (c == 0) {
                    rows += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, xmlEscaped(*text));
                } else {
                    // The size before the append is the index this text is about to get. Equal
                    // texts are not merged.
                    rows += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(shared.size());
                    shared.append(*text);
                }
            } else {
                rows += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>")
                            .arg(ref, cell.date ? QStringLiteral(" s=\"1\"") : QString())
                            .arg(std::get<double>(cell.value), 0, 'g', QLocale::FloatingPointShortest);
            }
        }
        rows += QStringLiteral("</row>");
    }
    QString strings = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (int i = 0; i < shared.size(); ++i) {
        // Every other text is written as runs, as spreadsheets do for
        // formatted texts.
        if (i % 2) strings += QStringLiteral("<si><r><t>%1</t></r></si>").arg(xmlEscaped(shared[i]));
        else strings += QStringLiteral("<si><t>%1</t></si>").arg(xmlEscaped(shared[i]));
    }
    strings += QStringLiteral("</sst>");
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString workbook = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"%1\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Bills\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>").arg(ns);
    // The sheet is reached by its relationship: the workbook names rId7, and this part maps it to
    // a target relative to xl/. The id, the target and the part name in the archive have to agree.
    const QString rels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/bills.xml\"/></Relationships>");
    // Both values go into one arg call, so a %1 inside a cell's text is not replaced in a second
    // pass.
    const QString worksheet =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>")
            .arg(ns, rows);
    return zipOf({{QStringLiteral("[Content_Types].xml"), QByteArray("<?xml version=\"1.0\"?><Types/>")},
                  {QStringLiteral("xl/workbook.xml"), workbook.toUtf8()},
                  {QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8()},
                  {QStringLiteral("xl/sharedStrings.xml"), strings.toUtf8()},
                  {QStringLiteral("xl/worksheets/bills.xml"), worksheet.toUtf8()}});
}

// The size field has 16 bits and a long body is not split into CONTINUE records, so a sheet's
// texts have to fit into one shared-strings record.
inline void biffRecord(QByteArray& out, quint16 type, const QByteArray& body) {
    putLe16(out, type);
    putLe16(out, quint16(body.size()));
    out += body;
}

// A BIFF8 unicode string: 16-bit characters, a 16-bit length when `wide`.
inline QByteArray biffString(const QString& text, bool wideLength) {
    QByteArray out;
    // The length counts 16-bit units, not bytes, and the short form holds at most 255. The byte
    // after it marks 16-bit characters: "ab" with a wide length is 02 00 01 61 00 62 00.
    if (wideLength) putLe16(out, quint16(text.size()));
    else out.append(char(text.size()));
    out.append(char(1));
    for (QChar c : text) putLe16(out, c.unicode());
    return out;
}

// An xls workbook: one sheet named "Bills"; texts in the shared strings,
// numbers as NUMBER records (dates with a date-time format).
inline QByteArray xlsOf(const Sheet& sheet) {
    QStringList shared;
    QByteArray cells;
    quint16 columns = 0;
    for (size_t r = 0; r < sheet.size(); ++r) {
        columns = std::max<quint16>(columns, quint16(sheet[r].size()));
        for (size_t c = 0; c < sheet[r].size(); ++c) {
            const Cell& cell = sheet[r][c];
            QByteArray body;
            putLe16(body, quint16(r));
            putLe16(body, quint16(c));
            if (const QString* text = std::get_if<QString>(&cell.value)) {
                if (text->isEmpty()) continue;
                putLe16(body, 0);
                putLe32(body, quint32(shared.size()));
                shared.append(*text);
                biffRecord(cells, 0x00FD, body);  // LABELSST
            } else {
                // Index into the two XF records written to the globals below: 0 is the general
                // format, 1 the date format. Their order there must match.
                putLe16(body, cell.date ? 1 : 0);
                const double number = std::get<double>(cell.value);
                char bytes[8];
                std::memcpy(bytes, &number, 8);
                body.append(bytes, 8);
                biffRecord(cells, 0x0203, body);  // NUMBER
            }
        }
    }
    auto bof = [](quint16 kind) {
        QByteArray body;
        putLe16(body, 0x0600);
        putLe16(body, kind);
        putLe16(body, 0x0DBB);
        putLe16(body, 0x07CC);
        putLe32(body, 0);
        putLe32(body, 0x0006);
        return body;
    };
    auto xf = [](quint16 format) {
        QByteArray body;
        putLe16(body, 0);       // font
        putLe16(body, format);  // number format
        putLe16(body, 0x0001);  // locked cell
        body.append(QByteArray(14, '\0'));
        return body;
    };
    QByteArray sst;
    // Total uses and distinct texts; equal because each text cell adds its own entry.
    putLe32(sst, quint32(shared.size()));
    putLe32(sst, quint32(shared.size()));
    for (const QString& text : shared) sst += biffString(text, true);

    QByteArray globals;
    biffRecord(globals, 0x0809, bof(0x0005));
    QByteArray codepage;
    putLe16(codepage, 1200);
    biffRecord(globals, 0x0042, codepage);
    // Filler, so that the stream is too large for the compound file's
    // small-stream area.
    biffRecord(globals, 0x005C, QByteArray(4200, ' '));
    biffRecord(globals, 0x00E0, xf(0));
    biffRecord(globals, 0x00E0, xf(22));  // m/d/yy h:mm
    QByteArray dateMode;
    putLe16(dateMode, 0);
    biffRecord(globals, 0x0022, dateMode);
    // The 4 skips the record's type and size, so this is where the position field of the
    // boundsheet body will lie.
    const qsizetype boundsheetAt = globals.size() + 4;
    QByteArray boundsheet;
    putLe32(boundsheet, 0);  // the sheet's position, set below
    boundsheet.append(char(0));
    boundsheet.append(char(0));
    boundsheet += biffString(QStringLiteral("Bills"), false);
    biffRecord(globals, 0x0085, boundsheet);
    biffRecord(globals, 0x00FC, sst);
    biffRecord(globals, 0x000A, QByteArray());
    // The worksheet follows the globals directly, so its position is their final size. A record
    // added to the globals after this would make it wrong.
    qToLittleEndian(quint32(globals.size()), globals.data() + boundsheetAt);

    QByteArray worksheet;
    biffRecord(worksheet, 0x0809, bof(0x0010));
    QByteArray dimension;
    // First row and one past the last, then the same for columns; an empty sheet gives zeros.
    putLe32(dimension, 0);
    putLe32(dimension, quint32(sheet.size()));
    putLe16(dimension, 0);
    putLe16(dimension, columns);
    putLe16(dimension, 0);
    biffRecord(worksheet, 0x0200, dimension);
    worksheet += cells;
    biffRecord(worksheet, 0x000A, QByteArray());
    QByteArray stream = globals + worksheet;

    // The compound file: header, one FAT sector, one directory sector, the stream.
    const quint32 streamSectors = quint32((stream.size() + 511) / 512);
    QByteArray header;
    header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0');
    putLe16(header, 0x003E);
    putLe16(header, 0x0003);
    putLe16(header, 0xFFFE);
    // Sector sizes as powers of two: 512 bytes, and 64 for small streams.
    putLe16(header, 9);
    putLe16(header, 6);
    header += QByteArray(6, '\0');
    putLe32(header, 0);           // directory sectors (version 3)
    putLe32(header, 1);           // FAT sectors
    putLe32(header, 1);           // first directory sector
    putLe32(header, 0);
    putLe32(header, 4096);        // small-stream cutoff
    putLe32(header, 0xFFFFFFFE);  // no small-stream FAT
    putLe32(header, 0);
    putLe32(header, 0xFFFFFFFE);  // no further FAT list
    putLe32(header, 0);
    putLe32(header, 0);  // the FAT is sector 0
    // Fills the other 108 FAT slots as unused, which brings the header to exactly 512 bytes, so
    // that sector 0 starts right after it.
    for (int i = 1; i < 109; ++i) putLe32(header, 0xFFFFFFFF);

    QByteArray fat;
    putLe32(fat, 0xFFFFFFFD);
    putLe32(fat, 0xFFFFFFFE);
    // The stream starts at sector 2, after the FAT and the directory, and each entry names the
    // next sector. With 10 sectors, entries 2 to 10 hold 3 to 11 and entry 11 ends the chain. One
    // FAT sector has 128 entries, so the stream may take at most 126 sectors, or 64512 bytes.
    for (quint32 i = 0; i < streamSectors; ++i) putLe32(fat, i + 1 < streamSectors ? i + 3 : 0xFFFFFFFE);
    while (fat.size() < 512) putLe32(fat, 0xFFFFFFFF);

    // Makes one directory entry of 128 bytes, so four fill the sector. The name field is 64 bytes
    // with its closing zero, which limits names to 31 characters.
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name) putLe16(e, c.unicode());
        putLe16(e, 0);
        e.resize(64, '\0');
        // Length in bytes, closing zero included: "Workbook" gives 18. Unused entries have 0.
        putLe16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));  // black
        putLe32(e, 0xFFFFFFFF);
        putLe32(e, 0xFFFFFFFF);
        putLe32(e, child);
        e += QByteArray(16 + 4 + 16, '\0');
        putLe32(e, start);
        putLe32(e, size);
        putLe32(e, 0);
        return e;
    };
    // The root's child is entry 1, the Workbook stream. Its size is taken here, before the padding
    // below, so that readers stop at the real end.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0) +
                           entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(stream.size()));
    while (directory.size() < 512) directory += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    stream.resize(qsizetype(streamSectors) * 512, '\0');
    // This order is what the sector numbers above stand for: FAT 0, directory 1, stream from 2.
    return header + fat + directory + stream;
}

}  // namespace import_fixtures
