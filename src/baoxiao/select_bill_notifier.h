#pragma once

#include <QList>
#include <QMap>
#include <QtGlobal>
#include <memory>

#include "basics/change_notifier.h"
#include "bean/bill.h"

// The bills selected on the reimbursement page, by id, each at most once,
// as they were loaded. Every change tells the listeners once, after it.
class SelectBillNotifier final : public ChangeNotifier {
public:
    using Selection = QMap<qint64, Bill>;

    // True when the bill is now selected, false when it was removed.
    bool toggle(const Bill& bill);
    bool contains(qint64 billId) const { return _selected.contains(billId); }
    // Adds (or replaces) each bill by its id.
    void addAll(const QList<Bill>& bills);
    void removeAll(const QList<Bill>& bills);
    void clear();

    // What is still open on the selected bills: the sum of each bill's open
    // amount above 0, each addition rounded to cents.
    double totalMoney() const;
    // What was reimbursed of the selected bills that count as reimbursed.
    double totalEDMoney() const;
    int size() const { return int(_selected.size()); }
    bool isEmpty() const { return _selected.isEmpty(); }
    bool hasAnyBaoxiaoed() const;
    const Selection& selection() const { return _selected; }

    // The currency codes of the bills' amounts (the source currency of their
    // currency data, else the base currency), each code once. Two or more
    // mean the bills cannot be reimbursed together.
    static QList<QString> sourceSymbols(const QList<Bill>& bills);

private:
    Selection _selected;
};

// The one selection of the open reimbursement page and its forms: made when
// the first of them asks for it, discarded when the last lets it go, so a
// reopened page starts with an empty selection.
std::shared_ptr<SelectBillNotifier> baoxiaoSelectProvider();
