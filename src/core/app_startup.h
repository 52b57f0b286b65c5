#pragma once

#include <QString>

#include "core/database/db_provider.h"

// The start-up steps that come before the window: preferences, the logged-in
// user, launch time and money separators, the database engine, the wiring of
// the request frame to the account holder, and the current book.
class AppStartup {
public:
    // Runs every step in order. A step that fails is logged and the program
    // goes on with what it has (logged out, the default book); the text of the
    // first failure is returned, empty when all went well.
    static QString run();

    // How opening the database file went during run(): the window tells
    // the person when it failed (the file is then left as it was) or when
    // changes cannot be saved.
    static const DbOpenStatus& databaseStatus();
    // After a failed open, on the person's word: the sync forgets its pull
    // times (so the new file is filled again from the server), the file is
    // put aside (kept, never deleted), a new database is opened and the
    // current book is restored again. The new status.
    static const DbOpenStatus& startNewDatabase();
};
