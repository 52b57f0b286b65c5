#pragma once

#include <QList>
#include <QWidget>

#include "bean/bill.h"
#include "core/eventbus/base_state.h"

class BillListView;
class QLabel;
class QScrollArea;

// The reimbursements received of one combined reimbursement row: the
// user's bills of its pack and asset, by their source bills newest first,
// as one card, with the note on folding under them. Edits and deletions
// reload it.
class BaoxiaoPackDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit BaoxiaoPackDetailPage(Bill pack, QWidget* parent = nullptr);
    ~BaoxiaoPackDetailPage() override;

    std::optional<EventMap> initEventBus() override;
    // Reads the pack's bills again.
    void _refreshList();
    // "Reimb. records", with the count from 6 bills on.
    static QString titleFor(int count);

    const QList<Bill>& bills() const { return _bills; }
    BillListView* listView() const { return _list; }
    QString titleText() const;

private:
    Bill _pack;
    QList<Bill> _bills;
    QScrollArea* _scroll = nullptr;
    QLabel* _titleLabel = nullptr;
    BillListView* _list = nullptr;
};
