#pragma once

#include <QString>

#include "basics/change_notifier.h"

// The base currency code of the logged-in user as the views watch it: its
// first value is the user's setting; setting a new code tells every
// listener, so the views that show rates or signs rebuild.
class BaseCurrencyNotifier : public ChangeNotifier {
public:
    // The code for the logged-in user.
    QString value() const;
    // Changes the code for the logged-in user and tells the listeners.
    void set(const QString& code);
    void resetForTests();

private:
    QString _userId;
    QString _code;
    bool _read = false;
};

// The one base-currency value of the application.
BaseCurrencyNotifier& baseCurrencyProvider();
