/*
 * Lets the user reorder either the top-level categories of a book and type or the subcategories of
 * one parent. The rows are loaded shortly after the page opens; each move is copied from the model
 * into _list and marks the page changed, and saveOrder sends that list to the presenter. _changed
 * stays set until a save succeeds, which is how _saveOrders tells the outcome.
 */
#include "ui/category/manage/cate_sort_page.h"

#include <QPointer>

#include "core/platform/delays.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/category/category_list_model.h"
#include "ui/category/category_sort_widget.h"
#include "ui/widget/reorderable_list_view.h"

void CateSortPage::start(QWidget* context, qint64 bookId, int type, const std::optional<Category>& parentCate) {
    openDialogOrPage(context, QSize(440, 560), [bookId, type, parentCate](bool asDialog) {
        return new CateSortPage(bookId, type, parentCate, asDialog);
    });
}

CateSortPage::CateSortPage(qint64 bookId, int type, std::optional<Category> parentCate, bool isSheet, QWidget* parent)
    : SortPageBase({QStringLiteral("CateSortList"), QStringLiteral("CateSort"), isSheet, true}, parent),
      _bookId(bookId), _type(type), _parentCate(std::move(parentCate)) {
    setObjectName(QStringLiteral("CateSortPage"));
    _model = new CategoryListModel(listView());
    listView()->setModel(_model);
    listView()->setItemDelegate(new CategorySortWidget(listView()));
    setBodyVisible(false);
    ready();
    QPointer<CateSortPage> self(this);
    // The body stays hidden until the rows are loaded 250 ms later; the _loaded check keeps a late
    // call from replacing an order already on screen.
    Delays::current().after(250, this, [self] {
        if (self && !self->_loaded) self->_loadData();
    });
}

CateSortPage::~CateSortPage() = default;

QString CateSortPage::title() const {
    if (!_parentCate) return S::current().category_sort_level_1();
    return QStringLiteral("[") + _parentCate->name.value_or(QString()) + QStringLiteral("] ") +
           S::current().category_sort_level_2();
}

void CateSortPage::_loadData() {
    _list = _parentCate ? _presenter.loadSubList(_parentCate->id.value_or(-1)) : _presenter.loadList(_bookId, _type);
    _loaded = true;
    _model->setCategories(_list);
    if (_model->rowCount() > 0) listView()->setCurrentIndex(_model->index(0, 0));
    setBodyVisible(true);
}

void CateSortPage::moveRow(int, int) {
    // The model moved the row already; a move back still counts as a change.
    _list = _model->categories();
    _changed = true;
}

QCoro::Task<bool> CateSortPage::saveOrder() {
    QPointer<CateSortPage> self(this);
    _saving = true;
    // The list, the type and the presenter live in the coroutine, so the save can finish after the
    // page is destroyed.
    const QList<Category> list = _list;
    const int type = _type;
    const bool isParent = !_parentCate.has_value();
    ManagePresenter presenter;
    const bool saved = co_await presenter.reOrder(list, type, isParent);
    if (!self) co_return saved;
    _saving = false;
    if (saved) _changed = false;
    co_return saved;
}

QCoro::Task<bool> CateSortPage::_saveOrders() {
    if (!_changed || _saving) co_return false;
    QPointer<CateSortPage> self(this);
    co_await save();
    // A page destroyed during the save counts as done; otherwise a _changed still set means the
    // order was not stored.
    co_return !self || !self->_changed;
}
