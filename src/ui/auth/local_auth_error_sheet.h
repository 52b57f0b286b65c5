#pragma once

#include <QWidget>

// The way out of a lock that cannot be opened: clear the lock and log out,
// or close and try again.
class LocalAuthErrorSheet : public QWidget {
    Q_OBJECT
public:
    explicit LocalAuthErrorSheet(QWidget* parent = nullptr);
    // Opens the sheet over the context (a dialog on desktop-wide windows).
    static void open(QWidget* context);
    void closeSheet();
    // Clears the lock and logs out; the sheet closes.
    void _clearAndLogOut();
};
