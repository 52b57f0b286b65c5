/*
 * Loads the bills of one day for the logged-in user, narrowed by the books and the currency, and
 * builds the plain title row above them.
 */
#include "ui/statistics/bill_list_by_day.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "utils/login_session.h"

BillListByDay::BillListByDay(BillListFilterArgs args, QWidget* parent)
    : AbsBillListByFilterState(std::move(args), parent) {
    setObjectName(QStringLiteral("BillListByDay"));
}

std::optional<QList<Bill>> BillListByDay::loadFromDB() {
    QList<Bill> out;
    // The currency is optional: a null pointer stands for no currency filter, otherwise the
    // pointer leads to the member itself.
    for (const auto& b : BillDao().listByDay(LoginSession::current().loginUserId(), _dateFilter, _bookFilter,
                                             _currencyFilter ? &*_currencyFilter : nullptr))
        out.append(*b);
    return out;
}

QWidget* BillListByDay::buildTitle() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("BillListByDayTitle"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 12, 16, 12);
    h->setSpacing(12);
    auto* title = new QLabel(titleText(), row);
    title->setObjectName(QStringLiteral("BillListByDayTitleText"));
    base::followTheme(title, [title] { base::styleLabel(title, 16, 600, base::theme().textMain); });
    h->addWidget(title, 1);
    _sortButton = nullptr;
    // Four bills give no button and five do. The cast leaves _sortButton null if the action button
    // is not a QPushButton, yet the button still joins the row.
    if (items().size() > 4) {
        auto* button = ListSheetActionButton::make(sortAction(false), row);
        _sortButton = qobject_cast<QPushButton*>(button);
        h->addWidget(button);
    }
    return row;
}
