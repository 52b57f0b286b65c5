/*
 * Lists one member's bills of a single kind and lets the user switch the kind. The kind lives in
 * _billType: selectType changes it and starts a load, and loadFromDB reads it to filter the
 * member's bills. The title is built from the same state, with the switch set to the current kind.
 */
#include "ui/statistics/member/bill_list_by_member_sheet.h"

#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/switch_button.h"
#include "utils/login_session.h"

namespace {
// The order must match the switch labels in buildTitle, because the segment index is used to look
// up the kind.
constexpr int kBillListByMemberKinds[] = {0, 1, -1};
}

BillListByMemberSheet::BillListByMemberSheet(BillListFilterArgs args, BookMember member, int billType,
                                             QWidget* parent)
    : AbsBillListByFilterState(std::move(args), parent), _member(std::move(member)), _billType(billType) {
    setObjectName(QStringLiteral("BillListByMemberSheet"));
}

bool BillListByMemberSheet::test(const Bill& bill, int billType) {
    // Kind -1 is no bill type but stands for whatever is neither spending nor income.
    if (billType == -1) return bill.type != Bill::kTypeSpend && bill.type != Bill::kTypeIncome;
    return bill.type == billType;
}

std::optional<QList<Bill>> BillListByMemberSheet::loadFromDB() {
    // A local copy lets the filter work without capturing this.
    const int type = _billType;
    QList<Bill> out;
    // A null currency pointer means that no currency filter is set.
    for (const auto& b : BillDao().listByMember(LoginSession::current().loginUserId(), _member.userId, _dateFilter,
                                                _bookFilter, _currencyFilter ? &*_currencyFilter : nullptr,
                                                [type](const Bill& bill) { return test(bill, type); }))
        out.append(*b);
    return out;
}

void BillListByMemberSheet::selectType(int billType) {
    if (listView()) listView()->verticalScrollBar()->setValue(0);
    // The kind must be set before loadData, since loadFromDB reads it.
    _billType = billType;
    loadData();
}

QList<ActionItem> BillListByMemberSheet::buildActions() {
    QList<ActionItem> actions;
    // Sorting is offered from five bills on.
    if (items().size() > 4) actions.append(sortAction(false));
    ActionItem stat;
    stat.text = S::current().stat_title();
    // The action can outlive the sheet, so it holds a guarded pointer and does nothing once the
    // sheet is gone.
    QPointer<BillListByMemberSheet> self(this);
    stat.onTap = [self] {
        if (self) app_pages::openSingleStatMember(self, self->_member);
    };
    actions.append(stat);
    return actions;
}

QWidget* BillListByMemberSheet::buildTitle() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    SheetTitleOptions options;
    options.actions = buildActions();
    column->addWidget(new SheetTitleWidget(titleText(), options, box));
    const S& s = S::current();
    // A kind that is not in the table selects the first segment.
    int selected = 0;
    for (int i = 0; i < 3; ++i)
        if (kBillListByMemberKinds[i] == _billType) selected = i;
    QPointer<BillListByMemberSheet> self(this);
    _switch = new SwitchButton({s.spend(), s.income(), s.bill_type_other()}, selected, [self](int index) {
        // The range check protects the table lookup from an index outside the three segments.
        if (self && index >= 0 && index < 3) self->selectType(kBillListByMemberKinds[index]);
    }, box);
    _switch->setObjectName(QStringLiteral("BillListByMemberTypes"));
    column->addWidget(_switch, 0, Qt::AlignHCenter);
    return box;
}
