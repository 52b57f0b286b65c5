/*
 * Shows a book's categories as a flat, tappable list and hands the picked one to the caller's
 * callback. Both the local and the server load pass their tree through _filterList, and
 * updateListWidget puts the resulting items into the model that the delegate paints from. _bookId
 * decides what is loaded, while _book is what the header action names and the callback receives; a
 * book switch sets both before it loads again. Work that may finish after the sheet has closed
 * goes through a QPointer.
 */
#include "ui/category/choose/choose_category_sheet_widget.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "account/account_manager.h"
#include "book/book_list_presenter_impl.h"
#include "book/book_manager.h"
#include "core/theme/theme_helper.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/category/category_item.h"
#include "ui/category/category_list_model.h"
#include "ui/widget/list_view_keys.h"

// --- row -------------------------------------------------------------------

QSize CategoryChooseSheetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 360, category_item::kChooseSheetRowHeight};
}

void CategoryChooseSheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const auto* model = qobject_cast<const CategoryListModel*>(index.model());
    const Category* category = model ? model->categoryAt(index.row()) : nullptr;
    if (!category) return;
    QPointer<QWidget> view(const_cast<QWidget*>(option.widget));
    category_item::buildCategoryItemForChooseSheet(*painter, option.rect, *category,
                                                   (option.state & QStyle::State_HasFocus) != 0, [view] {
                                                       if (view) view->update();
                                                   });
}

// --- sheet -----------------------------------------------------------------

OverlayRoute* ChooseCategorySheet::show(QWidget* context, ChooseCategorySheet sheet) {
    return openSheet(context, [sheet = std::move(sheet)](QWidget*) { return new ChooseCategorySheetWidget(sheet); });
}

// The base is initialised before _sheet, so the title and shrinkWrap are read before the move
// empties the parameter.
ChooseCategorySheetWidget::ChooseCategorySheetWidget(ChooseCategorySheet sheet, QWidget* parent)
    : AbsListSheetState<Category>(ListSheetOptions{sheet.title, std::nullopt, sheet.shrinkWrap, std::nullopt}, std::nullopt,
                                  {}, parent),
      _sheet(std::move(sheet)) {
    setObjectName(QStringLiteral("ChooseCategorySheet"));
    setMinimumSize(360, 420);
    _bookId = _sheet.bookId.value_or(-1);
    if (_sheet.showBook) {
        // The current book is at hand and -1 stands for the default book, so these two need no
        // database read and the header has its name from the start.
        if (_bookId == BookManager::instance().getCurrentBookId() && BookManager::instance().currentBook())
            _book = *BookManager::instance().currentBook();
        else if (_bookId == -1)
            _book = Book::newDefaultBook();
    }
    if (_sheet.showBook && !_book) {
        // Another book is read after the first frame.
        QPointer<ChooseCategorySheetWidget> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->_loadInitBook();
        });
    }
}

// Keeps the tree's order and puts subcategories right behind their parent. Exclusion is checked
// for each entry by itself: with level 2 and 5 excluded, a parent 5 with children 6 and 7 still
// yields 6 and 7. A category without an id cannot be excluded.
QList<Category> ChooseCategorySheetWidget::_filterList(const QList<Category>& tree, int level,
                                                       const std::optional<QList<qint64>>& excludeIds) {
    const auto excluded = [&excludeIds](const Category& category) {
        return excludeIds && category.id && excludeIds->contains(*category.id);
    };
    QList<Category> flat;
    for (const Category& category : tree) {
        if (!excluded(category)) flat.append(category);
        // Only a level 1 entry with parent -1 is opened up; any other entry adds just itself.
        const bool top = category.level.value_or(0) == 1 && category.parentId.value_or(0) == -1;
        if (level == 2 && top && category.getSubListCount() > 0)
            for (const Category& sub : *category.subList)
                if (!excluded(sub)) flat.append(sub);
    }
    return flat;
}

void ChooseCategorySheetWidget::_loadInitBook() {
    try {
        if (const BookDao::Ptr found = BookDao().findByUserAndId(_bookId, AccountManager::instance().getLoginUserId())) {
            _book = *found;
            // Only the header depends on _book; the rows are loaded by _bookId, which was set in
            // the constructor, so no reload is needed.
            rebuild();
        }
    } catch (const std::exception&) {
        // An unreadable book keeps the action's "Books".
    }
}

QCoro::Task<std::optional<ChooseCategorySheetWidget::Items>> ChooseCategorySheetWidget::loadFromDB() {
    if (!mounted()) co_return std::nullopt;
    co_return _filterList(_presenter.loadList(_bookId, _sheet.type), _sheet.level, _sheet.excludeIds);
}

QCoro::Task<bool> ChooseCategorySheetWidget::needRefresh(const std::optional<Items>& local) {
    // An empty list counts as missing, also when the exclusions are what emptied it.
    co_return !local || local->isEmpty();
}

QCoro::Task<std::optional<ChooseCategorySheetWidget::Items>> ChooseCategorySheetWidget::loadFromAPI() {
    QPointer<ChooseCategorySheetWidget> self(this);
    // The inputs are copied and the presenter is local, so the coroutine owns what it uses while
    // it waits, even if the sheet is destroyed meanwhile.
    const qint64 bookId = _bookId;
    const int type = _sheet.type;
    ManagePresenter presenter;
    const QList<QList<Category>> lists = co_await presenter.refresh(bookId, type);
    // _sheet is a member, so it may be read only after this check.
    if (!self) co_return std::nullopt;
    // Type 0 takes the first list and any other type the second; value() gives an empty list where
    // the answer has none at that place.
    co_return _filterList(type == 0 ? lists.value(0) : lists.value(1), _sheet.level, _sheet.excludeIds);
}

// Rows are painted by the delegate in the view from buildListWidget, so there is no widget per
// item.
QWidget* ChooseCategorySheetWidget::buildItem(const Category&, int) { return nullptr; }

QWidget* ChooseCategorySheetWidget::buildListWidget() {
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("ChooseCategoryList"));
    _model = new CategoryListModel(_list);
    _list->setModel(_model);
    _list->setItemDelegate(new CategoryChooseSheetDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row has the height kChooseSheetRowHeight, so the view need not measure each one.
    _list->setUniformItemSizes(true);
    _list->setMouseTracking(true);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
    installRowActivationKeys(_list, [this](int row) { tapRow(row); });
    base::followTheme(_list, [this] { _list->viewport()->update(); });
    return _list;
}

void ChooseCategorySheetWidget::updateListWidget() {
    // There is nothing to fill until buildListWidget has created the model.
    if (!_model) return;
    _model->setCategories(items());
    // A reset drops the current index; choosing the first row again lets the keyboard work at
    // once.
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(0, 0));
    if (isVisible()) _list->setFocus();
}

void ChooseCategorySheetWidget::tapRow(int row) {
    if (row < 0 || row >= items().size()) return;
    // A copy, because the callback may close the sheet or change the items while it still uses the
    // category.
    const Category category = items().at(row);
    if (_sheet.callback) _sheet.callback(category, _sheet.showBook ? _book : std::nullopt);
}

QList<ActionItem> ChooseCategorySheetWidget::buildActions() {
    if (!_sheet.showBook) return {};
    ActionItem action;
    action.text = _book && _book->name ? _book->shownName() : S::current().book();
    action.icon = base::Glyph::ChevronRight;
    action.textBeforeIcon = true;
    action.highlight = true;
    QPointer<ChooseCategorySheetWidget> self(this);
    action.onTap = [self] {
        if (self) self->_chooseBook();
    };
    return {action};
}

void ChooseCategorySheetWidget::_chooseBook() {
    QPointer<ChooseCategorySheetWidget> self(this);
    // The callback needs the route, which exists only once show() returns; both share this holder,
    // filled in at the end. The inner QPointer turns null if the route is destroyed first.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book();
    sheet.listType = book_list::kShown;
    sheet.singleChoice = true;
    // Without a known book -1 is passed as the selected id.
    sheet.selectedId = _book ? _book->bookId : -1;
    sheet.headerActions = [](ChooseBookState*) { return QList<ActionItem>{}; };
    sheet.callback = [self, route](const Book& book) {
        if (*route) (*route)->close();
        if (self) self->_switchToBook(book);
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

bool ChooseCategorySheetWidget::_switchToBook(const Book& book) {
    // With no known book the pick is always taken, even if its id equals _bookId.
    if (_book && _book->bookId == book.bookId) return false;
    _book = book;
    _bookId = book.bookId;
    // Both members are set by now, so the header shows the new name and loadFromDB reads the new
    // id.
    rebuild();
    loadData();
    return true;
}
