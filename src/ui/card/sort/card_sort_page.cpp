/*
 * Binds a card model and a card-drawing delegate to the list of the base page, and fills the model
 * from the presenter once the event loop runs.
 */
#include "ui/card/sort/card_sort_page.h"

#include <QPointer>

#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/card/list/card_item_widget.h"
#include "ui/card/list/card_list_model.h"
#include "ui/widget/reorderable_list_view.h"

void CardSortPage::open(QWidget* context) {
    openDialogOrPage(context, QSize(460, 560), [](bool asDialog) { return new CardSortPage(asDialog); });
}

CardSortPage::CardSortPage(bool dialogMode, QWidget* parent)
    : SortPageBase({QStringLiteral("CardSortList"), QStringLiteral("CardSort"), dialogMode, false}, parent),
      _presenter(std::make_unique<CardSortPresenterImpl>()) {
    setObjectName(QStringLiteral("CardSortPage"));
    _model = new CardListModel(list());
    list()->setModel(_model);
    list()->setItemDelegate(new CardItemWidget(true, list()));
    ready();
    // The cards load after the first frame.
    QPointer<CardSortPage> self(this);
    // Queued, so the call waits until the constructor has returned; the guarded pointer makes it
    // do nothing for a page already gone.
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->_loadList();
    }, Qt::QueuedConnection);
}

CardSortPage::~CardSortPage() = default;

void CardSortPage::_loadList() {
    _presenter->loadList();
    _model->setCards(_presenter->cards());
    // Keyboard moves start from the current row; an empty list has no row 0 to select.
    if (_model->rowCount() > 0) list()->setCurrentIndex(_model->index(0, 0));
}

QString CardSortPage::title() const { return S::current().card_sort_title(); }
