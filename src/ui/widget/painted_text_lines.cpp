/*
 * Prepares text that may hold line breaks for rows that draw it themselves; both functions find
 * the breaks with the same shared pattern. One swaps each break for a space, the other splits at
 * them, lays out each paragraph with QTextLayout and stops once maxLines lines are collected.
 */
#include "ui/widget/painted_text_lines.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextLayout>

namespace painted_text {

namespace {

const QRegularExpression& lineBreaks() {
    // The two-character break comes first, so "a\r\nb" counts as one break and gives one space,
    // not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    return breaks;
}

}  // namespace

QString oneLine(const QString& text) {
    QString out = text;
    out.replace(lineBreaks(), QStringLiteral(" "));
    return out;
}

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (maxLines <= 0) return lines;
    const QFontMetrics metrics(font);
    const QStringList paragraphs = text.split(lineBreaks());
    for (qsizetype p = 0; p < paragraphs.size() && lines.size() < maxLines; ++p) {
        const QString paragraph = paragraphs[p].trimmed();
        if (paragraph.isEmpty()) continue;
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        while (lines.size() < maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            if (lines.size() < maxLines) continue;
            // The last line that shows: what is left of this paragraph and
            // of the ones after it goes into it, cut with an ellipsis.
            QString rest = paragraph.mid(line.textStart());
            // Stays false when the paragraph ends here and only blank ones follow, so text that
            // just fits is not elided.
            bool more = line.textStart() + line.textLength() < paragraph.size();
            for (qsizetype q = p + 1; q < paragraphs.size(); ++q) {
                const QString next = paragraphs[q].trimmed();
                if (next.isEmpty()) continue;
                rest += QLatin1Char(' ') + next;
                more = true;
            }
            // Elided from the start of this line; "a" and "b" with one line left show as "a b" if
            // that fits.
            if (more) lines.last() = metrics.elidedText(rest, Qt::ElideRight, width);
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace painted_text
