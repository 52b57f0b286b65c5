/*
 * Shows an installment plan as a full-height sheet, with a row of totals above its bills. The
 * sheet builds the bill list once and hands it to the model together with the plan and the current
 * time. The model puts the totals in row 0 and shifts the bills down by one, and both data() and
 * the delegate undo that shift. The delegate paints from the model's plan and bills directly,
 * because data() only offers plain text.
 */
#include "ui/cycle/installment/submit/installment_plan_bills_sheet.h"

#include <QListView>
#include <QPainter>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/bill/widget/bill_item_row.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/installment_utils.h"

namespace {

// Must fit the offsets in paint(). Of the 64 pixels, 48 remain after the margins of 8; the amount
// is centred in the upper 28 of them and the label in the lower 22, so the two boxes overlap by 2.
constexpr int kPlanSheetTotalsHeight = 64;

ModelListSheetOptions planSheetOptions(const Installment& plan) {
    ModelListSheetOptions options;
    options.title = S::current().installment_plan();
    // The note appears only above the limit: a plan with exactly kMaxPlanBills bills gets none,
    // and a missing count is taken as 0.
    if (plan.totalCount.value_or(0) > installment_utils::kMaxPlanBills)
        options.subTitle = S::current().installment_plan_max_tips();
    return options;
}

}  // namespace

// The time is fixed when the model is built, so all rows are compared with the same moment, even
// if the sheet stays open.
InstallmentPlanBillsModel::InstallmentPlanBillsModel(const Installment& plan, QList<Bill> bills, QDateTime now,
                                                     QObject* parent)
    : QAbstractListModel(parent), _plan(plan), _bills(std::move(bills)), _now(std::move(now)) {}

int InstallmentPlanBillsModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent gives 0. The extra row is the totals: 12 bills
    // make 13 rows, and an empty list still has one.
    return parent.isValid() ? 0 : int(_bills.size()) + 1;
}

QVariant InstallmentPlanBillsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    if (index.row() == 0) return S::current().installment_total_pay();
    const Bill& bill = _bills.at(index.row() - 1);
    // The row number doubles as the bill's position counted from 1: row 3 reads _bills[2] and its
    // text begins with "3".
    return QString::number(index.row()) + QLatin1Char(' ') + bill.descinfo.value_or(QString());
}

// Bill times are in seconds. A bill due exactly now is not ahead, and an index outside the list
// gives false.
bool InstallmentPlanBillsModel::isAhead(int billIndex) const {
    return billIndex >= 0 && billIndex < _bills.size() && QDateTime::fromSecsSinceEpoch(_bills[billIndex].time) > _now;
}

QSize InstallmentPlanBillsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QSize(option.rect.width(), index.row() == 0 ? kPlanSheetTotalsHeight : BillItemDelegate::kPlanRowHeight);
}

void InstallmentPlanBillsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // The delegate needs this model directly under the view. With a proxy model in between the
    // cast gives null and nothing is painted.
    const auto* model = qobject_cast<const InstallmentPlanBillsModel*>(index.model());
    if (!model) return;
    const ThemeData& theme = base::theme();
    painter->save();
    if (index.row() == 0) {
        // The totals come from the plan, not from the rows listed.
        const Installment& plan = model->plan();
        const S& s = S::current();
        const double values[] = {plan.totalMoney, plan.totalFee, plan.totalMoney + plan.totalFee};
        const QString labels[] = {s.installment_total_money(), s.installment_total_fee(), s.installment_total_pay()};
        painter->setPen(theme.dividerColor);
        painter->drawLine(option.rect.left(), option.rect.top(), option.rect.right(), option.rect.top());
        const QRect area = option.rect.adjusted(16, 8, -16, -8);
        // Whole pixels only: a row 360 wide leaves 328 after the margins, so each cell gets 109
        // and one pixel stays free on the right.
        const int cell = area.width() / 3;
        QFont money = option.font;
        money.setPixelSize(16);
        money.setBold(true);
        QFont small = option.font;
        small.setPixelSize(theme.bodySmall.size);
        for (int i = 0; i < 3; ++i) {
            const QRect box(area.left() + i * cell, area.top(), cell, area.height());
            painter->setFont(money);
            painter->setPen(theme.textMain);
            painter->drawText(box.adjusted(0, 0, 0, -20), Qt::AlignCenter, date_utils::formatMoney(values[i]));
            painter->setFont(small);
            painter->setPen(theme.hintColor);
            painter->drawText(box.adjusted(0, 26, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter, labels[i]);
        }
    } else {
        const int billIndex = index.row() - 1;
        const InstallmentPlanBillRow row =
            buildInstallmentPlanBillItemRow(model->bills().at(billIndex), billIndex, model->isAhead(billIndex));
        BillItemDelegate::paintInstallmentPlanRow(painter, option.rect, row, theme);
    }
    painter->restore();
}

InstallmentPlanBillsSheet::InstallmentPlanBillsSheet(const Installment& plan, QWidget* parent)
    : ModelListSheet(planSheetOptions(plan),
                     new InstallmentPlanBillsModel(plan, installment_utils::shownPlanBills(plan),
                                                   QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())),
                     new InstallmentPlanBillsDelegate, parent) {
    setObjectName(QStringLiteral("InstallmentPlanBillsSheet"));
    _model = qobject_cast<InstallmentPlanBillsModel*>(listView()->model());
    // The model was created without a parent while the base class was being constructed. From here
    // the sheet owns it and deletes it with itself.
    _model->setParent(this);
}

void InstallmentPlanBillsSheet::show(QWidget* context, const Installment& plan) {
    // The plan is captured by value, so building the sheet does not depend on the caller's
    // reference.
    openSheet(context, [plan](QWidget* route) { return new InstallmentPlanBillsSheet(plan, route); },
              SheetOptions{.isFullHeight = true});
}
