/*
 * Supplies four sheets that list a period's bills matching one condition: a flag, refunds above
 * the amount, a fee or coupon, or a type. Their loadFromDB hands a bill predicate to the base's
 * queryByTime; the flag sheet asks BillDao instead when it has a category filter. That sheet also
 * keeps a mode, chosen from its two totals at construction and switched by the segments in its
 * title. Its predicate reads the mode while the query runs, so a switch has to reload the list.
 */
#include "ui/bill/list/bill_list_by_filter_sheets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/login_session.h"

// --- flags -----------------------------------------------------------------------

BillListByBillFlag::BillListByBillFlag(BillListFilterArgs args, double notBudgetTotal, double notCountTotal,
                                       std::optional<CategoryFilter> categoryFilter, int initialTab, QWidget* parent)
    : AbsBillListByFilterState(std::move(args), parent), _notBudgetTotal(notBudgetTotal), _notCountTotal(notCountTotal),
      _categoryFilter(std::move(categoryFilter)) {
    // The one non-zero total picks the mode: not counted 12.5 and not budgeted 0 give mode 1, the
    // reverse gives mode 2. initialTab matters when both are set. With both zero the member's
    // default, mode 1, stays.
    if (_notCountTotal != 0 && _notBudgetTotal == 0) _flagMode = 1;
    else if (_notBudgetTotal != 0 && _notCountTotal == 0) _flagMode = 2;
    else if (_notCountTotal != 0 && _notBudgetTotal != 0) _flagMode = initialTab == 0 ? 1 : 2;
}

bool BillListByBillFlag::test(const Bill& bill) const { return _flagMode == 1 ? bill.isNotCount() : bill.isNotBudget(); }

// Uses the same two tests as the constructor, so a title made from a flag name agrees with the
// mode. With both totals set or both zero it falls back to _title.
QString BillListByBillFlag::titleText() const {
    const S& s = S::current();
    if (_notCountTotal != 0 && _notBudgetTotal == 0) return s.bill_flag_not_count() + s.bill_list_sheet_title_suffix();
    if (_notBudgetTotal != 0 && _notCountTotal == 0) return s.bill_flag_not_budget() + s.bill_list_sheet_title_suffix();
    return _title;
}

// The mode is stored before the title and the bills are renewed, because buildTitle and test both
// read it. Choosing the current segment again costs no query.
void BillListByBillFlag::selectSegment(int segment) {
    const int mode = segment == 0 ? 1 : 2;
    if (mode == _flagMode) return;
    _flagMode = mode;
    rebuildTitle();
    loadData();
}

QWidget* BillListByBillFlag::buildTitle() {
    if (!hasSegments()) return AbsBillListByFilterState::buildTitle();
    const S& s = S::current();
    auto* segments = new QWidget;
    auto* h = new QHBoxLayout(segments);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    const QStringList labels{s.bill_flag_not_count(), s.bill_flag_not_budget()};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(labels[i]);
        b->setCheckable(true);
        // Exactly one button starts checked. In mode 2, i = 0 gives true == false, so unchecked,
        // and i = 1 gives false == false, so checked.
        b->setChecked((i == 0) == (_flagMode == 1));
        b->setCursor(Qt::PointingHandCursor);
        b->setObjectName(QStringLiteral("flagSegment%1").arg(i));
        base::followTheme(b, [b, i] {
            const ThemeData& t = base::theme();
            // Both buttons share one style apart from the corners: the first rounds its left side
            // and the second its right, so they look like one control. %3 is the border colour and
            // also the fill of the checked segment.
            b->setStyleSheet(QStringLiteral("QPushButton { font-size: 13px; padding: 5px 12px; color: %1; background: %2;"
                                            " border: 1px solid %3; border-%4-radius: 6px; border-%5-radius: 6px; }"
                                            "QPushButton:checked { color: %6; background: %3; }")
                                 .arg(t.textMain.name(), t.cardColor.name(), t.colorScheme.secondary.name(),
                                      i == 0 ? QStringLiteral("top-left") : QStringLiteral("top-right"),
                                      i == 0 ? QStringLiteral("bottom-left") : QStringLiteral("bottom-right"),
                                      t.colorScheme.onSecondary.name()));
        });
        connect(b, &QPushButton::clicked, this, [this, i] { selectSegment(i); });
        h->addWidget(b);
    }
    SheetTitleOptions options;
    options.titleView = segments;
    return new SheetTitleWidget(QString(), options);
}

std::optional<QList<Bill>> BillListByBillFlag::loadFromDB() {
    auto filter = [this](const Bill& b) { return test(b); };
    if (!_categoryFilter) return queryByTime(filter);
    // The config stays in a local for the whole loop, since the DAO gets a pointer into it. A
    // filter without a single category, or a category without an id, is passed as -1.
    const std::optional<BookConfig> config = _bookFilter.getBookConfig();
    const std::optional<Category> category = _categoryFilter->getSingle();
    QList<Bill> out;
    for (const auto& b : BillDao().listByCategory(LoginSession::current().loginUserId(), _bookFilter.firstId(),
                                                  category ? category->id.value_or(-1) : -1, _dateFilter, config ? &*config : nullptr,
                                                  true, _currencyFilter ? &*_currencyFilter : nullptr, filter))
        out.append(*b);
    return out;
}

// --- refunds beyond the amount ------------------------------------------------------

BillListByRefundDiff::BillListByRefundDiff(BillListFilterArgs args, QWidget* parent)
    : AbsBillListByFilterState(std::move(args), parent) {}

bool BillListByRefundDiff::test(const Bill& bill) {
    if (!bill.extra) return false;
    if (!bill.isAllSpend() && bill.type != Bill::kTypeBaoxiao) return false;
    // Compared in whole cents, as amounts are shown.
    return std::llround(bill.getTotalRefundMoneyStat() * 100) > std::llround(bill.getMoneyInBase() * 100);
}

std::optional<QList<Bill>> BillListByRefundDiff::loadFromDB() { return queryByTime(&BillListByRefundDiff::test); }

// --- fees and coupons ----------------------------------------------------------------

BillListByTransfeeSheet::BillListByTransfeeSheet(BillListFilterArgs args, bool isFee, QWidget* parent)
    : AbsBillListByFilterState(std::move(args), parent), _isFee(isFee) {}

// The sign of transfee tells the two apart: 2.5 is a fee and -3 a coupon. Zero, or no extra data,
// belongs to neither sheet.
bool BillListByTransfeeSheet::test(const Bill& bill) const {
    const double fee = bill.extra ? bill.extra->transfee : 0;
    return _isFee ? fee > 0 : fee < 0;
}

std::optional<QList<Bill>> BillListByTransfeeSheet::loadFromDB() {
    return queryByTime([this](const Bill& b) { return test(b); });
}

// --- one type ---------------------------------------------------------------------------

BillListByTypeSheet::BillListByTypeSheet(BillListFilterArgs args, int billType, QWidget* parent)
    : AbsBillListByFilterState(std::move(args), parent), _billType(billType) {}

std::optional<QList<Bill>> BillListByTypeSheet::loadFromDB() {
    // The filter gets its own copy of the type and so does not depend on the sheet.
    const int type = _billType;
    return queryByTime([type](const Bill& b) { return b.type == type; });
}
