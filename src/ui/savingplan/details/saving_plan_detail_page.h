#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "savingplan/details/saving_detail_presenter_impl.h"

#include <QColor>
#include <functional>
#include <optional>

class QLabel;
class ZTSimpleDialogOption;
class QListView;
class QVBoxLayout;
class SavingTransactionGridItemWidget;
class SavingTransactionListItemWidget;
class SavingTransactionListModel;

// One saving plan: its card, then the whole schedule as a grid with the
// made deposits ticked (plans with a schedule) or the list of made
// deposits (random and flexible plans). An open cell opens the deposit page
// with its amount and day; a made one offers to cancel it. "Deposit" opens
// a blank deposit; the options edit or delete the plan.
class SavingPlanDetailPage : public QWidget, public SavingDetailView {
    Q_OBJECT
public:
    SavingPlanDetailPage(SavingPlan plan, QWidget* parent = nullptr);
    ~SavingPlanDetailPage() override;

    static void open(QWidget* context, const SavingPlan& plan);
    // Whether the plan's deposits show as a grid (modes with a schedule).
    static bool usesGrid(SavingsMode mode);

    void onGetData(const SavingPlan& plan, const QList<SavingTransaction>& list) override;
    void refreshDetailPage() override;
    void showLevelAlert(const QString& text) override;

    QCoro::Task<> loadData(bool depositRefresh = false, bool loadPlan = false);
    const SavingPlan& plan() const { return _plan; }
    SavingTransactionListModel* model() const { return _model; }
    QListView* listView() const { return _list; }
    SavingDetailPresenterImpl& presenter() { return *_presenter; }
    // A dialog option that closes its dialog before it acts.
    static ZTSimpleDialogOption* closingOption(const QString& text, std::function<void()> action,
                                               std::optional<QColor> color = std::nullopt);
    // The width a grid of the list lays its columns in.
    static int gridWidth(const QListView* list);
    // Columns and width-to-height ratio of the grid for the window.
    static std::pair<int, double> gridShape(const QSizeF& window);

    void _onTapTransaction(int row);
    void showTransactionOptionDialog(const SavingTransaction& deposit);
    QCoro::Task<> cancelDeposit(SavingTransaction deposit);
    void _showOptionDialog();
    // The form of the plan's mode; "Not Supported" for a random plan.
    void _editPlan();
    void _showDeleteOptionDialog();
    QCoro::Task<> deletePlan(bool deleteBills);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutGrid();

    std::unique_ptr<SavingDetailPresenterImpl> _presenter;
    SavingPlan _plan;
    QVBoxLayout* _column = nullptr;
    QWidget* _card = nullptr;
    QLabel* _label = nullptr;
    QListView* _list = nullptr;
    SavingTransactionListModel* _model = nullptr;
    SavingTransactionGridItemWidget* _gridDelegate = nullptr;
    SavingTransactionListItemWidget* _listDelegate = nullptr;
    int _detailListener = 0;
    int _depositListener = 0;
};
