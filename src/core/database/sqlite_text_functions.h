#pragma once

#include <QString>

struct sqlite3;

// The text functions every connection of the program has, so that SQL
// compares letters as the program does (in any case, beyond ASCII too):
//   zt_contains(text, word)  whether the text contains the word, letters
//                            compared without regard to case; 0 for NULL.
// Registered when a connection opens; returns SQLite's result code.
int registerSqliteTextFunctions(sqlite3* db);
