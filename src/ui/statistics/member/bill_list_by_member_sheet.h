#pragma once

#include "bean/book_member.h"
#include "ui/bill/list/abs_bill_list_by_filter_state.h"

class SwitchButton;

// One member's bills of the period in the books: spending (kind 0), income
// (1) or every other type (-1), switched by the segments under the title.
class BillListByMemberSheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByMemberSheet(BillListFilterArgs args, BookMember member, int billType, QWidget* parent = nullptr);

    int billType() const { return _billType; }
    const BookMember& member() const { return _member; }
    // Shows another kind: back to the top, loaded again.
    void selectType(int billType);
    static bool test(const Bill& bill, int billType);
    QString titleText() const override { return countedTitle(5); }
    QList<ActionItem> buildActions();
    SwitchButton* typeSwitch() const { return _switch; }

protected:
    std::optional<QList<Bill>> loadFromDB() override;
    QWidget* buildTitle() override;

private:
    BookMember _member;
    int _billType;
    SwitchButton* _switch = nullptr;
};
