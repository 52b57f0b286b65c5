#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/eventbus/base_state.h"

class DateFilter;
class HomePageDataList;
class QHBoxLayout;
class QVBoxLayout;
#include "ui/widget/zt_refresh_controls.h"

// The device preference: the desktop new-bill tip was shown.
inline const QString kPcAddNewDateTip = QStringLiteral("pc_add_new_date_tip");

// The desktop home: the book entry, the search box, the refresh button,
// statistics and the new-bill button in its app bar; the dashboard column
// beside the desktop bill list; logged out, the welcome panel until the
// period holds a bill, then the bills under the login hint row. It
// loads the period's bills into the home data on start, on each change of
// the period and on the bill, category, account and sync events.
class HomePageForPC : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit HomePageForPC(QWidget* parent = nullptr);
    ~HomePageForPC() override;

    QCoro::Task<> _autoRefresh(bool forceSync = false);
    std::optional<EventMap> initEventBus() override;

    QWidget* appBar() const { return _appBar; }
    QWidget* body() const { return _body; }
    QWidget* newBillButton() const { return _newBill; }
    ZTRefreshAppBarButton* refreshButton() const { return _refreshButton; }
    QWidget* billList() const { return _billList; }
    // What a tap on the new-bill button does.
    void onNewBill();

    // What the body shows: the welcome panel, or the dashboard column beside
    // the bill list (logged out with the login hint row above them).
    enum class BodyKind { Welcome, Bills, BillsWithLoginHint };
    static BodyKind bodyKindFor(bool loggedIn, const HomePageDataList& data, const DateFilter& thisMonth);
    BodyKind bodyKind() const { return _bodyKind; }

private:
    void _autoLoad();
    void _requestAutoRefresh();
    void _build();
    void _buildBody();
    void _updateNewBill();
    QWidget* _buildSearch();
    QWidget* _buildNewBill();

    QVBoxLayout* _column = nullptr;
    QPointer<QWidget> _appBar;
    QPointer<QWidget> _body;
    QPointer<QWidget> _newBill;
    QPointer<QWidget> _billList;
    QPointer<ZTRefreshAppBarButton> _refreshButton;
    bool _refreshScheduled = false;
    BodyKind _bodyKind = BodyKind::Welcome;
    bool _bodyBuilt = false;
    // A load of the home data has been published or has ended since the page
    // was made.
    bool _periodAnswered = false;
};
