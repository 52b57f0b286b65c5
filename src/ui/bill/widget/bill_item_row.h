#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "bean/bill.h"
#include "core/theme/decorations.h"
#include "ui/bill/bill_view_helper.h"

class AbsBillGroup;

// The named options of a bill row.
struct BillItemRowOptions {
    bool asset = false;                    // listed on an asset page: the book name shows
    std::optional<CornerRadii> border;     // none: round bottom corners on the last of a group
    bool canClick = true;                  // a tap opens the bill
    bool editable = true;                  // handed to the preview's actions
    bool fullDate = false;                 // year, month and day
    bool showDate = false;                 // the date on the icon line
    bool isChecked = false;
    // With it, a check box replaces the category picture.
    std::function<void(const Bill&)> onCheckClicked;
    // Asked before the box changes; false refuses the change.
    std::function<bool(const Bill&)> onPreCheckClicked;
    bool withDivider = true;
    bool withPrefixDot = true;
    // The category picture style; none reads the user's preference.
    std::optional<int> categoryIconStyle;
};

// What starts a bill row.
enum class BillRowPrefix { Nothing, Space, TypeDot, CircleBox, SquareBox, CheckBox };

// How the title, the icon line and the amounts sit in a row.
enum class BillRowArrangement {
    IconLineAndMoneyLine,  // title and amount on top; icon line with the second amount line under it
    IconLineOnly,          // title, icon line (and bottom line) left; amount right
    MoneyLineOnly,         // title (and bottom line) left; amount over the second line right
    Plain,                 // title (and bottom line) left; amount right
};

// One bill row, worked out from the bill and the options: the delegate of
// the bill lists paints it, the tests read it.
struct BillItemRow {
    int index = 0;
    Bill bill;           // the bill shown (a pack of one shows its receipt)
    bool opensPack = false;  // a tap opens the pack page instead of the preview
    BillItemRowOptions options;

    BillRowPrefix prefix = BillRowPrefix::Nothing;
    QString title;
    bool titleStruck = false;  // reimbursed
    bool notSync = false;      // "[Not Synchronized]" after the title

    // The icon line, in this order.
    std::optional<QString> iconFlagLabel;  // only without tags
    std::optional<QString> dateText;
    std::optional<QString> thumbnailKey;   // the first image
    bool memberIcon = false;               // another member's bill
    std::optional<QString> remark;

    BillMoneyRuns money;

    // The bottom line.
    std::optional<QString> bookName;
    std::optional<QString> bottomFlagLabel;  // only with tags
    QStringList tagNames;

    BillRowArrangement arrangement = BillRowArrangement::Plain;
    // IconLineAndMoneyLine: the second amount line takes the remaining
    // width (no remark, or a text longer than 10 characters) instead of
    // following the icon line after 8 pixels.
    bool moneyLineFillsRest = false;
    CornerRadii corners;

    bool iconLineEmpty() const {
        return !iconFlagLabel && !dateText && !thumbnailKey && !memberIcon && !remark;
    }
    bool hasBottomLine() const { return bookName || !tagNames.isEmpty(); }
};

// A group header row.
struct BillGroupHeader {
    QString title;
    QString total;
    std::optional<QString> hint;  // shown under the title, in place of the total
    int topMargin = 12;
    bool tappable = false;
    std::function<void()> onClick;
};

// The flag label of a bill's flag bits; none without bits.
std::optional<QString> billFlagShortLabel(const Bill& bill);

// A bill row at the position with the options.
BillItemRow buildBillItemRow(int index, const Bill& bill, const BillItemRowOptions& options = {});

// A grouped list's header: its title and total (none for a debt's single
// group); always the tappable form, the tap runs onClick when given.
BillGroupHeader buildBillGroup(const AbsBillGroup& group, std::function<void()> onClick = {}, int topMargin = 12);
BillGroupHeader buildCommonGroup(const QString& title, const QString& total, std::optional<QString> hint = std::nullopt,
                                 std::function<void()> onClick = {}, int topMargin = 12);

class ImportBill;

// The row of a planned installment bill: the position in a circle, the
// title, the date with the remark, the tags, and at the right the amount
// without currency sign over the description.
struct InstallmentPlanBillRow {
    int number = 1;          // index + 1
    bool isCurrent = false;  // the circle in the secondary colour
    QString title;
    QString dateLine;        // date, and the remark after a space when set
    std::optional<QString> thumbnailKey;
    QStringList tagNames;
    QString moneyText;
    int billType = 0;
    std::optional<QString> description;
};
InstallmentPlanBillRow buildInstallmentPlanBillItemRow(const Bill& bill, int index, bool isCurrent);

// The row of a bill in an import preview: a type dot, the title (struck
// through when reimbursed) with "-" and the import's category name, a line
// with the first image, the flag label, the date and the remark, the tags,
// and at the right the plain amount over the description.
struct ImportBillRow {
    QString title;
    bool titleStruck = false;
    int billType = 0;
    std::optional<QString> thumbnailKey;
    std::optional<QString> flagLabel;
    QString dateLine;
    QStringList tagNames;
    QString moneyText;
    std::optional<QString> description;
    CornerRadii corners;
};
ImportBillRow buildImportBillItemRow(const ImportBill& bill, const CornerRadii& shape);
