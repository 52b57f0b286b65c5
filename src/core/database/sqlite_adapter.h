#pragma once

// Prepares the SQLite engine before the first database is opened.
class SqliteAdapter {
public:
    // Routes SQLite's own error log into the program's log and initialises
    // the engine. Called once at start-up, before anything touches the
    // database; later calls do nothing.
    static void initDB();
};
