#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "core/eventbus/base_state.h"

class BillListView;
class EmptyListHintWidget;
class QLabel;
class QStackedWidget;
class RangeBillListDay;

// The bills waiting for the sync (new, changed and deleted) of the
// logged-in user, or the bills without a user while logged out: at most
// 20,000, grouped by day, newest first. Loads again whenever a sync ends.
class UnSyncBillListPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    static constexpr int kLimit = 20000;

    explicit UnSyncBillListPage(QWidget* parent = nullptr);
    ~UnSyncBillListPage() override;
    std::optional<EventMap> initEventBus() override;

    // Reads the bills and shows them.
    void load();
    // "Unsynced Bills", followed by "(N)" when N is above 0.
    QString titleText() const;
    // The grouped list of the last load; none before one or after a failure.
    const RangeBillListDay* list() const { return _list.get(); }
    BillListView* listView() const { return _view; }
    // What the body shows: "none", "list" or "empty".
    QString bodyState() const;

private:
    std::unique_ptr<RangeBillListDay> _list;
    QLabel* _title = nullptr;
    QStackedWidget* _stack = nullptr;
    BillListView* _view = nullptr;
    EmptyListHintWidget* _empty = nullptr;
};
