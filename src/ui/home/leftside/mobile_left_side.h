#pragma once

#include <QWidget>
#include <optional>

#include "ui/home/leftside/pc_left_side.h"

class OverlayRoute;
class QVBoxLayout;

// The drawer's header: the picture, the name and the used days while logged
// in, else "Not Logged In"; a tap opens the login page, or the account page
// while logged in.
class LeftSideHeaderMobile : public QWidget {
    Q_OBJECT
public:
    explicit LeftSideHeaderMobile(QWidget* parent = nullptr);
    QString nameText() const;
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _loggedIn;
    class QLabel* _name;
};

// The phone home's drawer: the header and the entries in the phone form;
// an entry pushes its page over the home and the drawer stays open.
class MobileLeftSide : public BaseLeftSide {
    Q_OBJECT
public:
    static constexpr int kWidth = 284;

    explicit MobileLeftSide(QWidget* parent = nullptr);
    ~MobileLeftSide() override;

    // Opens the drawer over the context's window.
    static OverlayRoute* open(QWidget* context);

    void onTabIndex(const QString& key) override;
    QList<LeftSideItemWidget*> items() const;
    LeftSideHeaderMobile* header() const { return _header; }
    std::optional<EventMap> initEventBus() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();

    LeftSideHeaderMobile* _header = nullptr;
};
