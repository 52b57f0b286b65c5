/*
 * Declares the page for one installment plan, built from a plan that the caller supplies. The page
 * is both a widget and an event-bus state, and it works through a presenter it owns. Deleting the
 * plan and saving its settings are coroutines, so either may finish after the call that began it
 * has returned.
 */
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/eventbus/base_state.h"
#include "cycle/installment/installment_detail_presenter_impl.h"

class BillListView;
class QGridLayout;
class QLabel;
class QScrollArea;
class ZTSwitchWidget;
class ZTTapSurface;

// One installment plan: the totals and what remains in six cells, the
// plan's state (tapping it shows the planned bills), the bills booked for
// it, and the options: settings, prepayment and deletion.
class InstallmentDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit InstallmentDetailPage(const Installment& plan, QWidget* parent = nullptr);
    ~InstallmentDetailPage() override;

    static void open(QWidget* context, const Installment& plan);

    std::optional<EventMap> initEventBus() override;

    // Dereferences the pointer unchecked, so it may be called only while _presenter is set.
    InstallmentDetailPresenterImpl& presenter() { return *_presenter; }
    BillListView* billList() const { return _bills; }
    QLabel* statusLabel() const { return _status; }
    QLabel* countLabel() const { return _count; }
    ZTTapSurface* planCard() const { return _planCard; }
    QList<QLabel*> headerAmounts() const { return _amounts; }

    void showOptionDialog();
    void showSettingsDialog();
    void showDeleteDialog();
    void openPrePay();
    void showPlan();
    // As a coroutine this can suspend, and the page may be closed meanwhile; code after a co_await
    // must not take the page for granted.
    QCoro::Task<> doDelete();
    QCoro::Task<> doSaveSettings();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPlanValues();
    void reloadBills();
    void layoutHeader();

    // Destroyed with the page's members, before the QWidget base deletes the child widgets.
    std::unique_ptr<InstallmentDetailPresenterImpl> _presenter;
    QScrollArea* _scroll = nullptr;
    QWidget* _header = nullptr;
    QGridLayout* _grid = nullptr;
    QList<QWidget*> _cells;
    QList<QLabel*> _amounts;
    ZTTapSurface* _planCard = nullptr;
    QLabel* _status = nullptr;
    QLabel* _count = nullptr;
    BillListView* _bills = nullptr;
    int _columns = 0;
};
