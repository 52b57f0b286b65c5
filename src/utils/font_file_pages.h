#pragma once

#include <QString>
#include <QtGlobal>

// The text engine maps each font file it draws from whole and read-only
// (one mapping per face). Drawing a glyph reads its outline there, and the
// kernel maps the pages around it as well (fault-around, 64 KB), so the few
// hundred glyphs of a text in a large CJK font leave megabytes of the file
// counted as the program's resident memory, long after the glyphs sit in
// the text engine's own cache. release() hands those pages back: the file's
// contents stay in the system's file cache, and a later glyph load reads
// its pages again as any first read would.
namespace font_file_pages {

// Whether a mapped file is a font file (by its name's ending).
bool isFontFile(const QString& path);

// Releases the resident pages of this process's read-only private mappings
// of font files that hold no page of their own (no copy-on-write page), and
// returns how many bytes were resident in them. Nothing happens, and 0 is
// returned, where the process's mappings cannot be read.
qint64 release();

}  // namespace font_file_pages
