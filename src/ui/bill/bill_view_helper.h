#pragma once

#include <QColor>
#include <QString>
#include <optional>

class Bill;

// One run of styled text.
struct StyledText {
    QString text;
    QColor color;  // invalid: the style's own colour
    int pixelSize = 14;
    int weight = 0;  // 0: regular
};

// The two amount lines of a bill row.
struct BillMoneyRuns {
    StyledText main;                  // the main amount in its type's colour
    std::optional<StyledText> second; // description and side texts, caption style
};

class BillViewHelper {
public:
    // The main amount of the bill's display money in the colour of its
    // display type (16 points, the amount weight), and the second line: the
    // description followed by the side texts in brackets; none when both
    // are empty. The converted amount is not shown in rows.
    static BillMoneyRuns getBillMoney(const Bill& bill);
    // The second line's text alone (none when empty).
    static std::optional<QString> secondLineText(const std::optional<QString>& descinfo, const QStringList& extraTexts);
};
