#include "ui/widget/choose_date_sheet.h"

#include <QPointer>
#include <memory>

#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/abs_list_sheet.h"

void ChooseDateSheet::show(QWidget* context, const QString& title, int selectedDay, std::function<void(int)> onPicked) {
    QStringList days;
    for (int day = 1; day <= 31; ++day)
        days << QStringLiteral("%1%2").arg(day, 2, 10, QLatin1Char('0')).arg(day == selectedDay ? QStringLiteral("  ✓") : QString());
    openSheet(context, [days, title, onPicked](QWidget*) -> QWidget* {
        auto holder = std::make_shared<QPointer<QWidget>>();
        ListSheetOptions sheet;
        sheet.title = title;
        auto* list = new SimpleOptionListSheet(days, [holder, onPicked](int index, const QString&) {
            if (*holder) OverlayRoute::closeRouteOf(*holder);
            if (onPicked) onPicked(index + 1);
        }, sheet);
        list->setObjectName(QStringLiteral("ChooseDateSheet"));
        *holder = list;
        return list;
    });
}
