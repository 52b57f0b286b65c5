#pragma once

#include <QStringList>

// Zelto's command line:
//   zelto [--action <action>]   start, or hand the action to the running instance
//   zelto --help | --version    print and end
class CommandLine {
public:
    // The program's name, version and desktop entry, before any use of them.
    static void describeApplication();
    // Answers --help and --version on the standard output and ends the
    // process; returns when neither is asked. Runs before the window system
    // is reached, so that both work without a display.
    static void answerTextRequests(int argc, char** argv);
    // An option the program does not know ends it with a message on the
    // standard error output; `arguments` include the program's name.
    static void check(const QStringList& arguments);
};
