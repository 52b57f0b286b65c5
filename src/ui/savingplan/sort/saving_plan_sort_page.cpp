/*
 * Feeds the presenter's plans into the list of the shared sort page and gives that page its title.
 * The constructor sets the model and the delegate first, then calls ready(), and the plans arrive
 * one event-loop turn later through _loadList.
 */
#include "ui/savingplan/sort/saving_plan_sort_page.h"

#include <QPointer>

#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/savingplan/widget/saving_plan_list_model.h"
#include "ui/widget/reorderable_list_view.h"

void SavingPlanSortPage::open(QWidget* context) {
    openDialogOrPage(context, QSize(460, 560), [](bool asDialog) { return new SavingPlanSortPage(asDialog); });
}

SavingPlanSortPage::SavingPlanSortPage(bool dialogMode, QWidget* parent)
    : SortPageBase({QStringLiteral("SavingPlanSortList"), QStringLiteral("SavingPlanSort"), dialogMode, false}, parent),
      _presenter(std::make_unique<SavingPlanSortPresenterImpl>()) {
    setObjectName(QStringLiteral("SavingPlanSortPage"));
    _model = new SavingPlanListModel(list());
    list()->setModel(_model);
    list()->setItemDelegate(new SavingPlanSortWidget(list()));
    ready();
    QPointer<SavingPlanSortPage> self(this);
    // Queued, so the load starts after the constructor has returned; self is checked in case the
    // page is gone by then.
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->_loadList();
    }, Qt::QueuedConnection);
}

SavingPlanSortPage::~SavingPlanSortPage() = default;

void SavingPlanSortPage::_loadList() {
    _presenter->loadList();
    _model->setPlans(_presenter->plans());
    // An empty list has no row 0 to make current.
    if (_model->rowCount() > 0) list()->setCurrentIndex(_model->index(0, 0));
}

QString SavingPlanSortPage::title() const { return S::current().saving_plan_sort_title(); }
