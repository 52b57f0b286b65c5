#pragma once

#include <QString>

// The start-up steps that come before the window: preferences, the logged-in
// user, launch time and money separators, the database engine, the wiring of
// the request frame to the account holder, and the current book.
class AppStartup {
public:
    // Runs every step in order. A step that fails is logged and the program
    // goes on with what it has (logged out, the default book); the text of the
    // first failure is returned, empty when all went well.
    static QString run();
};
