/*
 * Turns a bill's display money into styled text for a row. The amount, its type and the side texts
 * come from BillDataHelper, the colours and sizes from the current theme, and secondLineText
 * decides whether there is a second line at all.
 */
#include "ui/bill/bill_view_helper.h"

#include <QStringList>

#include "bean/bill.h"
#include "core/theme/decorations.h"
#include "core/theme/font_configs.h"
#include "core/theme/theme_helper.h"
#include "ui/bill/bill_data_helper.h"

std::optional<QString> BillViewHelper::secondLineText(const std::optional<QString>& descinfo,
                                                      const QStringList& extraTexts) {
    QString text = descinfo.value_or(QString());
    // The description "Lunch" with side texts "a" and "b" gives "Lunch(a, b)"; without a
    // description the line is just "(a, b)".
    if (!extraTexts.isEmpty()) text += QLatin1Char('(') + extraTexts.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (text.isEmpty()) return std::nullopt;
    return text;
}

BillMoneyRuns BillViewHelper::getBillMoney(const Bill& bill) {
    const BillMoneyItems items = BillDataHelper::getDisplayMoney(bill);
    const ThemeData& theme = base::theme();
    BillMoneyRuns runs;
    runs.main.text = items.moneyStr;
    runs.main.color = base::getBillColor(items.moneyType, theme.isDark, theme.textMain);
    runs.main.pixelSize = 16;
    // Without a positive configured weight the amount uses 500, since 0 would mean regular.
    runs.main.weight = FontConfigs::getFontWeightForSpan() > 0 ? FontConfigs::getFontWeightForSpan() : 500;
    if (const std::optional<QString> second = secondLineText(bill.descinfo, items.extraTexts)) {
        StyledText s;
        s.text = *second;
        s.color = theme.textCaption;
        s.pixelSize = theme.bodySmall.size;
        runs.second = s;
    }
    return runs;
}
