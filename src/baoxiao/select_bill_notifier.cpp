/*
 * Keeps the page's selected bills in a map by id, so adding a bill twice replaces the first copy.
 * Changes go through the map and then notify once, even for a whole list. The totals are computed
 * afresh from the stored copies at each call.
 */
#include "baoxiao/select_bill_notifier.h"

#include "currency/currency_helper.h"
#include "utils/decimal.h"

bool SelectBillNotifier::toggle(const Bill& bill) {
    const bool added = !_selected.contains(bill.id);
    if (added) _selected.insert(bill.id, bill);
    else _selected.remove(bill.id);
    notifyListeners();
    return added;
}

void SelectBillNotifier::addAll(const QList<Bill>& bills) {
    for (const Bill& bill : bills) _selected.insert(bill.id, bill);
    notifyListeners();
}

void SelectBillNotifier::removeAll(const QList<Bill>& bills) {
    for (const Bill& bill : bills) _selected.remove(bill.id);
    notifyListeners();
}

void SelectBillNotifier::clear() {
    _selected.clear();
    notifyListeners();
}

double SelectBillNotifier::totalMoney() const {
    double total = 0;
    for (const Bill& bill : _selected) {
        const double open = bill.getRealMoney();
        // A bill with nothing open, or less than nothing, does not reduce the others: 20 and -5
        // give 20.
        if (open > 0) total = Decimal::add(total, open);
    }
    return total;
}

double SelectBillNotifier::totalEDMoney() const {
    double total = 0;
    for (const Bill& bill : _selected)
        if (bill.hasBaoxiaoedCompat()) total += bill.getBaoXiaoedMoneyCompat();
    return total;
}

bool SelectBillNotifier::hasAnyBaoxiaoed() const {
    for (const Bill& bill : _selected)
        if (bill.hasBaoxiaoedCompat()) return true;
    return false;
}

QList<QString> SelectBillNotifier::sourceSymbols(const QList<Bill>& bills) {
    QList<QString> symbols;
    for (const Bill& bill : bills) {
        const QString symbol = CurrencyHelper::getBillCurrencySymbol(bill);
        // Codes keep the order in which they first appear.
        if (!symbols.contains(symbol)) symbols.append(symbol);
    }
    return symbols;
}

std::shared_ptr<SelectBillNotifier> baoxiaoSelectProvider() {
    // The weak pointer does not keep the selection alive, so callers must hold on to the returned
    // pointer.
    static std::weak_ptr<SelectBillNotifier> current;
    if (auto held = current.lock()) return held;
    auto made = std::make_shared<SelectBillNotifier>();
    current = made;
    return made;
}
