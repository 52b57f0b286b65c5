#pragma once

#include <memory>

#include "savingplan/sort/saving_plan_sort_presenter_impl.h"
#include "ui/widget/sort_page_base.h"

class SavingPlanListModel;

// Puts the saving plans in an order of the user's own: drag a plan by its
// handle (or Ctrl+Up and Ctrl+Down), then "Save" sends the order; once the
// server took it the order is stored and the page closes, a refused order
// stays on the page to try again.
class SavingPlanSortPage : public SortPageBase {
    Q_OBJECT
public:
    explicit SavingPlanSortPage(bool dialogMode = false, QWidget* parent = nullptr);
    ~SavingPlanSortPage() override;

    // A dialog with a close button on desktop widths, else a page.
    static void open(QWidget* context);

    SavingPlanSortPresenterImpl& presenter() { return *_presenter; }
    SavingPlanListModel* model() const { return _model; }
    void _loadList();
    QSize sizeHint() const override { return QSize(480, 600); }

protected:
    QString title() const override;
    bool orderChanged() const override { return _presenter->changed(); }
    bool orderSaving() const override { return _presenter->saving(); }
    void moveRow(int from, int to) override { _presenter->move(from, to); }
    QCoro::Task<bool> saveOrder() override { return _presenter->save(); }

private:
    std::unique_ptr<SavingPlanSortPresenterImpl> _presenter;
    SavingPlanListModel* _model = nullptr;
};
