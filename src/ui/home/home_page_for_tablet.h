#pragma once

#include <QPointer>
#include <QWidget>

#include "core/eventbus/base_state.h"

class HomePageAddButton;
class MainBillListForMobile;
class ZTRefreshAppBarButton;

// The tablet home in portrait, beside the navigation column: the month bar
// with the calendar and statistics actions over the phone bill list, and
// the floating add button.
class HomePageForTablet : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit HomePageForTablet(QWidget* parent = nullptr);
    ~HomePageForTablet() override;
    MainBillListForMobile* billList() const { return _billList; }
    QWidget* floatingButton() const;
    QWidget* appBar() const { return _appBar; }
    std::optional<EventMap> initEventBus() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _updateFab();
    QWidget* _appBar = nullptr;
    MainBillListForMobile* _billList = nullptr;
    HomePageAddButton* _fab = nullptr;
};

// The actions of the phone and tablet app bars on the bill list: the
// calendar of the home period, then its statistics.
QList<QWidget*> homeBillListActions(QWidget* context);
// Whether a floating add button shows over a bill list: not while logged
// out with an empty (or unloaded) list.
bool homeFloatingAddButtonShows(const MainBillListForMobile* list);
