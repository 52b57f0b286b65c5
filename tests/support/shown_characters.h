#pragma once

#include <QString>
#include <QTextDocument>

// The characters a person reads where Qt shows `text` in `format`: the text
// itself when it is taken as plain, else what its markup leaves.
inline QString shownCharacters(const QString& text, Qt::TextFormat format = Qt::AutoText) {
    const bool rich = format == Qt::RichText || format == Qt::MarkdownText ||
                      (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    if (format == Qt::MarkdownText) document.setMarkdown(text);
    else document.setHtml(text);
    return document.toPlainText();
}
