#pragma once

#include <QString>
#include <functional>

class QWidget;

// The day-of-month sheet: the days 1 to 31, the current one marked; a
// picked day closes the sheet and goes to the callback.
class ChooseDateSheet {
public:
    static void show(QWidget* context, const QString& title, int selectedDay, std::function<void(int day)> onPicked);
};
