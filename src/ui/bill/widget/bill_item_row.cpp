/*
 * Turns bills and groups into plain row and header values that hold everything needed for drawing,
 * without creating widgets. The main builder first settles which bill is shown, then fills the
 * prefix, title, icon line, amounts and bottom line, and picks the arrangement near the end
 * because it depends on those fields. Whether a bill has tags decides which line carries its flag
 * label. Installment and import rows take a shorter path and share the helpers for the date line
 * and the tag names.
 */
#include "ui/bill/widget/bill_item_row.h"

#include "bean/billlist/abs_bill_group.h"
#include "bean/import_bill.h"
#include "core/config/local_configs.h"
#include "generated/l10n/s.h"
#include "utils/app_helper.h"
#include "utils/date_utils.h"
#include "utils/login_session.h"

std::optional<QString> billFlagShortLabel(const Bill& bill) {
    const S& s = S::current();
    const bool notCount = bill.isNotCount();
    const bool notBudget = bill.isNotBudget();
    // The case of both flags has to come first, or such a bill would get the label of just one.
    if (notCount && notBudget) return s.bill_flag_both_short();
    if (notCount) return s.bill_flag_not_count_short();
    if (notBudget) return s.bill_flag_not_budget_short();
    return std::nullopt;
}

BillItemRow buildBillItemRow(int index, const Bill& source, const BillItemRowOptions& options) {
    BillItemRow row;
    row.index = index;
    row.options = options;
    // A combined reimbursement of one receipt is that receipt.
    const bool pack = source.type == Bill::kTypeBaoxiaoPack;
    if (pack && source.packBills && source.packBills->size() == 1) {
        row.bill = source.packBills->first();
    } else {
        row.bill = source;
        // Stays false for a pack of one, which then behaves like its receipt. A pack with no
        // loaded or an empty receipt list still opens as a pack.
        row.opensPack = pack;
    }
    const Bill& bill = row.bill;

    // A check callback wins over withPrefixDot and the icon style. Styles other than 0, 1 and 2
    // give Nothing, while a row with the prefix turned off gets Space.
    if (options.onCheckClicked) {
        row.prefix = BillRowPrefix::CheckBox;
    } else if (options.withPrefixDot) {
        switch (options.categoryIconStyle.value_or(LocalConfigs::getBillCategoryIconStyle())) {
        case 0: row.prefix = BillRowPrefix::TypeDot; break;
        case 1: row.prefix = BillRowPrefix::CircleBox; break;
        case 2: row.prefix = BillRowPrefix::SquareBox; break;
        default: row.prefix = BillRowPrefix::Nothing; break;
        }
    } else {
        row.prefix = BillRowPrefix::Space;
    }

    row.title = bill.getTitle();
    row.titleStruck = bill.hasBaoxiaoedCompat();
    // A changed bill goes unmarked while the network peak period lasts.
    row.notSync = bill.status == Bill::kStatusChanged && !app_helper::isNetworkPeakPeriod();

    const bool hasTags = bill.tagList && !bill.tagList->isEmpty();
    const std::optional<QString> flag = billFlagShortLabel(bill);
    // The flag goes on the icon line only without tags; otherwise it joins the tags below. A
    // tagged bill with a flag and nothing else for the icon line therefore counts as having an
    // empty one.
    if (!hasTags) row.iconFlagLabel = flag;
    if (options.showDate)
        row.dateText = options.fullDate ? date_utils::time2Date(bill.time) : date_utils::time2ShortDate(bill.time);
    if (bill.hasImages()) row.thumbnailKey = bill.images->first();
    row.memberIcon = bill.userid != LoginSession::current().loginUserId();
    if (bill.remark && !bill.remark->isEmpty()) row.remark = bill.remark;

    row.money = BillViewHelper::getBillMoney(bill);

    if (options.asset && bill.bookName && !bill.bookName->isEmpty()) row.bookName = bill.bookName;
    if (hasTags) {
        row.bottomFlagLabel = flag;
        for (const Tag& t : *bill.tagList) row.tagNames.append(t.name);
    }

    const bool second = row.money.second.has_value();
    // The icon line fields must all be set by now, since iconLineEmpty() reads them. With a remark
    // and a second amount of 8 characters, the amount follows the icon line; with 11 characters,
    // or without a remark, it takes the remaining width.
    if (!row.iconLineEmpty()) {
        row.arrangement = second ? BillRowArrangement::IconLineAndMoneyLine : BillRowArrangement::IconLineOnly;
        row.moneyLineFillsRest = second && (!row.remark || row.money.second->text.size() > 10);
    } else {
        row.arrangement = second ? BillRowArrangement::MoneyLineOnly : BillRowArrangement::Plain;
    }

    // A given border wins over the group position. The position is read from the source, because
    // the pack, not its single receipt, is the entry in the list.
    if (options.border) row.corners = *options.border;
    else if (source.isLastInGroup) row.corners = base::buildOptionBgBottom();
    return row;
}

BillGroupHeader buildCommonGroup(const QString& title, const QString& total, std::optional<QString> hint,
                                 std::function<void()> onClick, int topMargin) {
    BillGroupHeader h;
    h.title = title;
    h.total = total;
    h.hint = std::move(hint);
    h.onClick = std::move(onClick);
    // Tested on the header's copy, as the parameter has already been moved from.
    h.tappable = bool(h.onClick);
    h.topMargin = topMargin;
    return h;
}

BillGroupHeader buildBillGroup(const AbsBillGroup& group, std::function<void()> onClick, int topMargin) {
    const bool debt = dynamic_cast<const BillGroupDebt*>(&group) != nullptr;
    BillGroupHeader h = buildCommonGroup(group.getTitle(), debt ? QString() : group.getTotal(), std::nullopt,
                                         std::move(onClick), topMargin);
    // Overrides the common rule, so the header is tappable even with an empty onClick; whoever
    // runs the tap has to check the function first.
    h.tappable = true;
    return h;
}

namespace {

QStringList billRowTagNames(const Bill& bill) {
    QStringList names;
    if (bill.tagList)
        for (const Tag& t : *bill.tagList) names.append(t.name);
    return names;
}

// Without a remark the line is the date alone, with no trailing space.
QString billRowDateAndRemark(const Bill& bill) {
    QString line = date_utils::time2Date(bill.time);
    if (bill.remark && !bill.remark->isEmpty()) line += u' ' + *bill.remark;
    return line;
}

}  // namespace

InstallmentPlanBillRow buildInstallmentPlanBillItemRow(const Bill& bill, int index, bool isCurrent) {
    InstallmentPlanBillRow row;
    row.number = index + 1;
    row.isCurrent = isCurrent;
    row.title = bill.getTitle();
    row.dateLine = billRowDateAndRemark(bill);
    if (bill.hasImages()) row.thumbnailKey = bill.images->first();
    row.tagNames = billRowTagNames(bill);
    // The type is passed along here, while the import row formats the bare amount.
    row.moneyText = date_utils::formatMoney(bill.money, bill.type);
    row.billType = bill.type;
    if (bill.descinfo && !bill.descinfo->isEmpty()) row.description = bill.descinfo;
    return row;
}

ImportBillRow buildImportBillItemRow(const ImportBill& bill, const CornerRadii& shape) {
    ImportBillRow row;
    row.title = bill.getTitle();
    // Title "Lunch" in category "Food" reads "Lunch-Food"; without a category name no dash is
    // added.
    if (bill.catename && !bill.catename->isEmpty()) row.title += u'-' + *bill.catename;
    row.titleStruck = bill.hasBaoxiaoedCompat();
    row.billType = bill.type;
    if (bill.hasImages()) row.thumbnailKey = bill.images->first();
    // Set whether or not there are tags, unlike in the main bill row.
    row.flagLabel = billFlagShortLabel(bill);
    row.dateLine = billRowDateAndRemark(bill);
    row.tagNames = billRowTagNames(bill);
    row.moneyText = date_utils::formatMoney(bill.money);
    if (bill.descinfo && !bill.descinfo->isEmpty()) row.description = bill.descinfo;
    row.corners = shape;
    return row;
}
