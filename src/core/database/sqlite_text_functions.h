#pragma once

#include <QString>

struct sqlite3;

// The text functions every connection of the program has, so that SQL
// compares letters as the program does (in any case, beyond ASCII too):
//   zt_contains(text, word)  whether the text contains the word, letters
//                            compared without regard to case; 0 for NULL.
//   zt_fold(text)            the text with every letter case-folded, one
//                            character for one (NULL stays NULL); the bill
//                            search index holds remarks in this form.
// Registered when a connection opens; returns SQLite's result code.
int registerSqliteTextFunctions(sqlite3* db);

// What zt_fold makes of a text: each code point folded on its own, so the
// text keeps its length and a folded text contains a folded word exactly
// when the text contains the word in any case.
QString sqliteFoldText(const QString& text);
