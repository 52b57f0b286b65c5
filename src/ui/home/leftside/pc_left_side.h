#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "bean/user.h"
#include "core/eventbus/base_state.h"
#include "ui/home/leftside/left_side_item.h"

class QVBoxLayout;

// The common base of the home's navigation views: a tap on an entry
// arrives at onTabIndex with the entry's key, which selects it.
class BaseLeftSide : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit BaseLeftSide(QWidget* parent = nullptr) : QWidget(parent) {}
    // Stores the key as the selected navigation entry.
    virtual void onTabIndex(const QString& key);

protected:
    // Fills the view with a transparent vertical scroll area holding the
    // entries' column (no margins but 12 at the foot, `spacing` between).
    void _buildColumn(int spacing);

    QWidget* _content = nullptr;
    QVBoxLayout* _column = nullptr;
};

// The used-days line of the navigation headers: "Have used for N day(s)".
QString leftSideUsedDaysLine(User user);

// The round picture of the user: the first letter of the name on a tint.
class LeftSideAvatar : public QWidget {
    Q_OBJECT
public:
    LeftSideAvatar(const std::optional<User>& user, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _letter;
    QString _avatar;  // the user's picture address; empty: none
    int _size;
};

// The column's header: the stored user's picture, name and used days (a
// tap opens the account page); an empty space without a user.
class LeftSideHeaderPC : public QWidget {
    Q_OBJECT
public:
    explicit LeftSideHeaderPC(const std::optional<User>& user, QWidget* parent = nullptr);
    bool hasUser() const { return _hasUser; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _hasUser;
};

// The assets entry of the column (desktop form).
class MainLeftSideItemAsset : public LeftSideItemWidget {
    Q_OBJECT
public:
    MainLeftSideItemAsset(bool selected, std::function<void(const QString&)> onTap, QWidget* parent = nullptr);
};

// The reimbursement entry: the desktop form in the column, the phone form in
// the drawer.
class MainLeftSideItemBaoXiao : public LeftSideItemWidget {
    Q_OBJECT
public:
    MainLeftSideItemBaoXiao(bool isMobile, bool selected, std::function<void(const QString&)> onTap,
                            QWidget* parent = nullptr);
};

// The navigation column of the tablet and desktop layouts: the header and
// the entries, the selected one marked; a tap selects the entry's page. A
// book switch brings back the home entry.
class PcLeftSide : public BaseLeftSide {
    Q_OBJECT
public:
    explicit PcLeftSide(bool isTablet, QWidget* parent = nullptr);
    ~PcLeftSide() override;

    bool isTablet() const { return _isTablet; }
    // The entries shown now, in order.
    QList<LeftSideItemWidget*> items() const;
    LeftSideHeaderPC* header() const { return _header; }
    std::optional<EventMap> initEventBus() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _onTabIndex(const QString& key) { onTabIndex(key); }
    void _rebuild();

    bool _isTablet;
    LeftSideHeaderPC* _header = nullptr;
};
