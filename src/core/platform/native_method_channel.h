#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The channel over which the desktop hands the application its shortcut
// actions (the actions of the desktop entry: add spending, add income,
// statistics). The handler is installed once by the application view and
// stays for the life of the process. UI thread only.
class NativeMethodChannel {
public:
    static const QString kChannelName;       // "com.varneltech.zelto/zelto"
    static const QString kClickShortcut;     // "clickShortcut"
    static const QString kActionAddSpend;    // "com.varneltech.zelto.fltand.add_spend"
    static const QString kActionAddIncome;   // "com.varneltech.zelto.fltand.add_income"
    static const QString kActionStatics;     // "com.varneltech.zelto.fltand.statics"
    static const QString kNotImplemented;    // "Not implemented"
    // A later start of the program without an action: the running instance
    // only brings its window to the front. Its argument is empty.
    static const QString kActivate;          // "activate"

    // Answers one call: the method and its one text argument.
    using Handler = std::function<void(const QString& method, const QString& argument)>;

    // The three shortcut actions, in the order of the desktop entry.
    static const QStringList& shortcutActions();

    // Installs the handler; false (logged) when none is given.
    static bool init(Handler handler);
    static bool hasHandler();

    // Delivers a call. "clickShortcut" with one of the three actions reaches
    // the handler; another action is ignored; "activate" reaches the handler
    // with an empty argument; another method fails with "Not implemented",
    // given in *error. True unless it failed.
    static bool invoke(const QString& method, const QString& argument, QString* error = nullptr);

    static void resetForTests();
};
