#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Texts that rows paint themselves (a remark, a note a person typed) may
// hold line breaks. A one-line slot shows them as spaces; a slot of a few
// lines breaks at them and at the width, so no line is ever drawn over
// another.
namespace painted_text {

// The text with each line break (\r\n, \n, \r and the Unicode line and
// paragraph separators) as one space.
QString oneLine(const QString& text);

// The text wrapped to the width, breaking at its own line breaks too, in at
// most maxLines lines; when cut, the last line ends in an ellipsis. Blank
// lines of the text are left out.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace painted_text
