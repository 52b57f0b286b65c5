#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/home/leftside/pc_left_side.h"

class HomePageAddButton;
class HomePageTabBar;
class MainBillListForMobile;
class QStackedWidget;
class QVBoxLayout;
#include "ui/widget/zt_refresh_controls.h"

// The home's floating add button: a tap opens the entry page for spending,
// a long press for income.
HomePageAddButton* makeHomeFloatingAddButton(QWidget* parent, bool withAssistiveLabel);
// Places the floating button at the bottom centre of its parent, above
// `bottomInset`.
void placeHomeFloatingAddButton(QWidget* button, int bottomInset);

// The phone home: the app bar with the drawer button, the month bar (or the
// assets title) and its actions; the bill list, or with the asset switch on
// the bill list and the asset list under a bottom tab bar; the floating add
// button when there is no tab bar.
class HomePageForMobile : public BaseLeftSide {
    Q_OBJECT
public:
    explicit HomePageForMobile(QWidget* parent = nullptr);
    ~HomePageForMobile() override;

    int pageIndex() const { return _pageIndex; }
    MainBillListForMobile* billList() const { return _billList; }
    HomePageTabBar* tabBar() const { return _tabBar; }
    QWidget* appBar() const { return _appBar; }
    QWidget* floatingButton() const;
    ZTRefreshAppBarButton* refreshButton() const { return _refreshButton; }
    int _tabCount() const;
    void _setCurrentPage(int index);
    void openDrawer();
    std::optional<EventMap> initEventBus() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _buildAppBar();
    void _buildContent();
    void _updateFab();
    void _onTabTap(int index);
    void _scrollCurrentToTop();
    void _chooseAssetAddType();

    int _pageIndex = 0;
    QVBoxLayout* _column = nullptr;
    QPointer<QWidget> _appBar;
    QStackedWidget* _pages = nullptr;
    MainBillListForMobile* _billList = nullptr;
    QPointer<QWidget> _assetPage;
    HomePageTabBar* _tabBar = nullptr;
    HomePageAddButton* _fab = nullptr;
    QPointer<ZTRefreshAppBarButton> _refreshButton;
};
