/*
 * Shows the categories of one book as cards in two tabs, one per type, and carries out the actions
 * on them. A tab loads its list after it is first shown and may then refresh it; category events
 * make it load again. The delegate and the list view share one layout function and one numbering
 * of a card's parts, so a click or key press becomes a row and a part for runPart(). From there
 * dialogs and sheets lead to coroutines that call the presenter or the category rules. The outer
 * page holds the refresh and add buttons, which follow the shown tab.
 */
#include "ui/category/manage/category_manage_page.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/platform/delays.h"
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "category/category_manage_rules.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/scroll_hide_view_wrapper.h"
#include "ui/base/zelto_dialog.h"
#include "ui/category/category_item.h"
#include "ui/category/category_list_model.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/category/manage/cate_sort_page.h"
#include "ui/category/manage/category_delete_check_page.h"
#include "ui/category/manage/category_submit_page.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

QString categoryManageOptionText(CategoryManageRules::Option option) {
    const S& s = S::current();
    switch (option) {
        case CategoryManageRules::Option::Edit: return s.common_edit();
        case CategoryManageRules::Option::Sort: return s.common_sort();
        case CategoryManageRules::Option::Delete: return s.common_delete();
        case CategoryManageRules::Option::ToLevel2: return s.category_move_to_level2();
        case CategoryManageRules::Option::ToLevel1: return s.category_move_to_level1();
        case CategoryManageRules::Option::MoveToOtherParent: return s.category_move_to_other_parent();
        case CategoryManageRules::Option::Statistics: return s.category_option_stat();
    }
    return {};
}

}  // namespace

// --- card ------------------------------------------------------------------

CategoryManageCardDelegate::CategoryManageCardDelegate(const CateManageSinglePage* page, QObject* parent)
    : QStyledItemDelegate(parent), _page(page) {}

// The height depends on whether the card is expanded, so it is computed per row. The layout gets
// at least 200 in width: a viewport that is still 0 wide is measured as 200, though the returned
// width stays 0. A row without a category gets height 0.
QSize CategoryManageCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CategoryListModel*>(index.model());
    const Category* category = model ? model->categoryAt(index.row()) : nullptr;
    const int width = _page->listView() ? _page->listView()->viewport()->width() : option.rect.width();
    if (!category) return {width, 0};
    const auto layout = category_item::layoutCategoryItemForManage(QRect(0, 0, std::max(200, width), 0), *category,
                                                                   _page->isExpanded(category->id.value_or(-1)),
                                                                   _page->subColumns());
    return {width, layout.height};
}

// Draws from the same layout function, expansion state and column count that partAt() uses for hit
// tests. If one of them changes in only one place, clicks land on something other than what is
// drawn.
void CategoryManageCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const auto* model = qobject_cast<const CategoryListModel*>(index.model());
    const Category* category = model ? model->categoryAt(index.row()) : nullptr;
    if (!category) return;
    const bool expanded = _page->isExpanded(category->id.value_or(-1));
    const auto layout = category_item::layoutCategoryItemForManage(option.rect, *category, expanded, _page->subColumns());
    // The focused part is passed on for the row with keyboard focus; other rows get -1, a value
    // outside the parts that can be focused.
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    // The style option hands out a const widget, but update() isn't const. Through the QPointer
    // the repaint callback does nothing once the view is gone.
    QPointer<QWidget> view(const_cast<QWidget*>(option.widget));
    category_item::buildCategoryItemForManage(*painter, layout, *category, expanded,
                                              focused && _page->listView() ? _page->listView()->focusedPart() : -1,
                                              [view] {
                                                  if (view) view->update();
                                              });
}

// --- list ------------------------------------------------------------------

CateManageListView::CateManageListView(CateManageSinglePage* page, QWidget* parent) : QListView(parent), _page(page) {
    // The cards keep 12 from the sides; the last one clears the add button
    // that stands over the list.
    setViewportMargins(12, 0, 12, CategoryManagePage::kAddButtonRoom);
}

// Turns a viewport position into a part of a card: 0 is the header, 1 to n the subcategories, n +
// 1 the add cell, -2 the options and -1 nothing. With three subcategories the cells are 1, 2 and 3
// and the add cell is 4. The row goes to the pointer if one is given, and is -1 outside the cards.
int CateManageListView::partAt(const QPoint& position, int* row) const {
    const QModelIndex index = indexAt(position);
    if (row) *row = index.row();
    if (!index.isValid()) return -1;
    const Category& category = _page->list().at(index.row());
    const auto layout = category_item::layoutCategoryItemForManage(
        visualRect(index), category, _page->isExpanded(category.id.value_or(-1)), _page->subColumns());
    // Tested before the header, so that the options win if the two areas overlap.
    if (layout.more.contains(position)) return -2;
    if (layout.header.contains(position)) return 0;
    for (int i = 0; i < layout.subCells.size(); ++i)
        if (layout.subCells[i].contains(position)) return i + 1;
    if (layout.addCell.contains(position)) return int(layout.subCells.size()) + 1;
    return -1;
}

void CateManageListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    int row = -1;
    const int part = partAt(event->position().toPoint(), &row);
    if (row < 0 || part == -1) return;
    _page->runPart(row, part);
}

void CateManageListView::contextMenuEvent(QContextMenuEvent* event) {
    // A right click stands in for the long press: the options.
    int row = -1;
    const int part = partAt(event->pos(), &row);
    if (row < 0) return;
    // A subcategory keeps its own number. The header, the add cell and the gaps of a card become
    // -2, the options of the category itself.
    _page->runPart(row, part > 0 && part <= _page->list().at(row).getSubListCount() ? part : -2);
}

// A part number belongs to one card, so another row starts at its header; part 4 of a long card
// may not exist on the next one.
void CateManageListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    _focusedPart = 0;
    QListView::currentChanged(current, previous);
}

void CateManageListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        QListView::keyPressEvent(event);
        return;
    }
    const Category& category = _page->list().at(current.row());
    const bool expanded = _page->isExpanded(category.id.value_or(-1));
    // The highest part the Right key can reach. Expanded with three subcategories it is 4, the add
    // cell; a collapsed card has just its header, 0.
    const int parts = expanded ? category.getSubListCount() + 1 : 0;
    switch (event->key()) {
        case Qt::Key_Left:
            if (_focusedPart > 0) {
                --_focusedPart;
                viewport()->update();
            }
            // Returns at the header too, so that Left doesn't fall through to QListView's own
            // cursor movement.
            return;
        case Qt::Key_Right:
            if (_focusedPart < parts) {
                ++_focusedPart;
                viewport()->update();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter does what a click on the focused part does; Shift+Enter on the header opens
            // the options instead of toggling the card.
            _page->runPart(current.row(), (event->modifiers() & Qt::ShiftModifier) && _focusedPart == 0 ? -2 : _focusedPart);
            return;
        case Qt::Key_Menu:
            // On a subcategory the Menu key opens that one's options; on the header or the add
            // cell it opens those of the category.
            _page->runPart(current.row(), _focusedPart > 0 && _focusedPart <= category.getSubListCount() ? _focusedPart : -2);
            return;
        default:
            QListView::keyPressEvent(event);
    }
}

// --- tab -------------------------------------------------------------------

CateManageSinglePage::CateManageSinglePage(int type, Book book, std::function<void(bool)> onRefreshing,
                                           std::function<void(bool)> onShowAdd, QWidget* parent)
    : QWidget(parent), _type(type), _book(std::move(book)), _onRefreshing(std::move(onRefreshing)),
      _onShowAdd(std::move(onShowAdd)) {
    setObjectName(type == 0 ? QStringLiteral("CateManageSpending") : QStringLiteral("CateManageIncome"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _view = new CateManageListView(this, this);
    _view->setObjectName(QStringLiteral("CateManageList"));
    // QListView doesn't take ownership of its model or its delegate, so both get the view as
    // parent and are deleted with it.
    _model = new CategoryListModel(_view);
    _view->setModel(_model);
    _delegate = new CategoryManageCardDelegate(this, _view);
    _view->setItemDelegate(_delegate);
    _view->setFrameShape(QFrame::NoFrame);
    // With uniform sizes QListView would use one row's height for the others, and expanded cards
    // wouldn't fit. Adjust lays the rows out again on a resize, which changes the width the
    // heights are based on.
    _view->setUniformItemSizes(false);
    _view->setResizeMode(QListView::Adjust);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _view->viewport()->setAutoFillBackground(false);
    _view->setMouseTracking(true);
    QPointer<CateManageSinglePage> self(this);
    _refresh = new ZTRefreshIndicator(_view, [self]() -> QCoro::Task<> {
        if (self) co_await self->_onRefresh(true);
    }, true, this);
    column->addWidget(_refresh, 1);
    _empty = new EmptyListHintWidget({}, this);
    _empty->hide();
    _scrollHide = new ScrollHideViewWrapper(this);
    _scrollHide->init(_view, [self](bool visible) {
        if (self && self->_onShowAdd) self->_onShowAdd(visible);
    });
    base::followTheme(this, [this] { _view->viewport()->update(); });
    // Hidden until rebuild() shows it, so no blank list stands there before the first load.
    _view->hide();
}

CateManageSinglePage::~CateManageSinglePage() {
    _scrollHide->dispose();
    dispose();
}

// Update and reorder events carry the type they concern, so the tab of the other type ignores
// them. A delete event reloads the tab whatever its argument says. The reload passes false, so an
// event doesn't start a refresh.
std::optional<BaseState::EventMap> CateManageSinglePage::initEventBus() {
    QPointer<CateManageSinglePage> self(this);
    auto ofType = [self](const QVariant& argument) {
        if (self && argument.toInt() == self->_type) self->_loadData(false);
    };
    return EventMap{
        {EventNames::categoryUpdate, handler(ofType)},
        {EventNames::categoryReorder, handler(ofType)},
        {EventNames::categoryDelete, handler([self](const QVariant&) {
             if (self) self->_loadData(false);
         })},
    };
}

// A tab in a QStackedWidget gets its first show event when it is switched to, so the hidden tab
// neither calls initState() nor loads until then. _started keeps later shows from doing it twice.
void CateManageSinglePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_started) return;
    _started = true;
    initState();
    QPointer<CateManageSinglePage> self(this);
    Delays::current().after(250, this, [self] {
        if (self) self->_loadData(true);
    });
}

// The number of columns depends on the window size; sizeHint(), paint() and partAt() ask here, so
// their layouts agree.
int CateManageSinglePage::subColumns() const { return category_item::categorySubListColumns(Responsive::windowSize(this)); }

// Shows what loadList() returns at once, then asks for a refresh if told to. An empty list passes
// force as true; with entries on screen force is false and shouldRefresh() weighs the book and
// type.
void CateManageSinglePage::_loadData(bool refresh) {
    _list = _presenter.loadList(_book.bookId, _type);
    _loaded = true;
    rebuild();
    if (refresh) _onRefresh(_list.isEmpty());
}

void CateManageSinglePage::rebuild() {
    // Remembered before the model takes the new list, which can drop the current index. With row 4
    // current and three rows left, the clamp gives 2; without a current row, -1 becomes 0.
    const int current = _view->currentIndex().row();
    _model->setCategories(_list);
    _view->show();
    if (_model->rowCount() > 0) _view->setCurrentIndex(_model->index(std::clamp(current, 0, _model->rowCount() - 1), 0));
    _empty->setVisible(_loaded && _list.isEmpty());
    if (_empty->isVisible()) {
        // The hint is in no layout, so it is sized by hand and raised over the list.
        _empty->setGeometry(rect());
        _empty->raise();
    }
}

void CateManageSinglePage::forceRefresh() { _onRefresh(true); }

QCoro::Task<> CateManageSinglePage::_onRefresh(bool force) {
    // Leaves before _onRefreshing(true), so a refresh the rules turn down doesn't touch the state
    // of the button.
    if (!CategoryManageRules::shouldRefresh(force, _book.membercount, _book.bookId, _type)) co_return;
    QPointer<CateManageSinglePage> self(this);
    if (_onRefreshing) _onRefreshing(true);
    const qint64 bookId = _book.bookId;
    const int type = _type;
    // A presenter of the coroutine's own, unlike the member _presenter, lives on in the frame if
    // the tab is destroyed during the wait.
    ManagePresenter presenter;
    const QList<QList<Category>> lists = co_await presenter.refresh(bookId, type);
    if (!self) co_return;
    // The answer holds type 0 first and type 1 second. value() gives an empty list for a missing
    // entry, and an empty result leaves the shown list as it is, so a refresh can't blank the tab.
    const QList<Category> mine = type == 0 ? lists.value(0) : lists.value(1);
    if (!mine.isEmpty()) {
        _list = mine;
        rebuild();
    }
    if (_onRefreshing) _onRefreshing(false);
}

void CateManageSinglePage::toggle(int row) {
    if (row < 0 || row >= _list.size()) return;
    // Expansion is kept by category id, not by row, so it survives a reload or a new order.
    // remove() tells whether the id was there: if so the card is now closed, if not the id is
    // inserted and the card is open.
    const qint64 id = _list[row].id.value_or(-1);
    if (!_expanded.remove(id)) _expanded.insert(id);
    _delegate->changed(_model->index(row, 0));
    // The card's height has changed, so a repaint alone isn't enough; the rows below have to move.
    _view->doItemsLayout();
    _view->viewport()->update();
}

// Carries out what partAt() or the keyboard found. A part with no meaning here, such as -1, does
// nothing, and a row outside the present list is ignored.
void CateManageSinglePage::runPart(int row, int part) {
    if (row < 0 || row >= _list.size()) return;
    const Category category = _list[row];
    if (part == 0) {
        toggle(row);
        return;
    }
    if (part == -2) {
        showParentOptions(category);
        return;
    }
    const int subs = category.getSubListCount();
    if (part >= 1 && part <= subs) {
        showSubOptions(category, category.subList->at(part - 1));
        return;
    }
    // With three subcategories this is part 4. The empty value stands where an edit passes its
    // category, and the card's category goes along after it. A collapsed card has no add cell in
    // use, hence the second test.
    if (part == subs + 1 && isExpanded(category.id.value_or(-1)))
        CategorySubmitPage::start(this, _book.bookId, _type, std::nullopt, category);
}

namespace {

// Builds the rows of an option dialog. The action is copied into the row's callback, since the
// list belongs to the caller and can be gone by the time of a tap; the route pointer is shared
// because the dialog is created after the callbacks.
void categoryManageShowOptions(QWidget* context, const QString& title,
                               const QList<std::pair<QString, std::function<void()>>>& rows) {
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    QList<ZTSimpleDialogOption*> options;
    for (int i = 0; i < rows.size(); ++i) {
        const auto action = rows[i].second;
        options.append(new ZTSimpleDialogOption(rows[i].first, [route, action] {
            // Each row closes the dialog first.
            if (*route) (*route)->close();
            action();
        }, true));
    }
    *route = showSimpleDialog(context, new ZTSimpleDialogTitle(title), options);
}

}  // namespace

// The rules give the options and their order; the switch adds what a tap does. The callbacks copy
// the category and watch the tab through a QPointer, so a reload behind the open dialog doesn't
// change what they act on.
void CateManageSinglePage::showParentOptions(const Category& category) {
    QPointer<CateManageSinglePage> self(this);
    QList<std::pair<QString, std::function<void()>>> rows;
    for (const CategoryManageRules::Option option : CategoryManageRules::parentOptions()) {
        std::function<void()> action;
        switch (option) {
            case CategoryManageRules::Option::Edit:
                action = [self, category] {
                    if (self) CategorySubmitPage::start(self, self->_book.bookId, category.type, category);
                };
                break;
            case CategoryManageRules::Option::Sort:
                action = [self] {
                    if (self) CateSortPage::start(self, self->_book.bookId, self->_type);
                };
                break;
            case CategoryManageRules::Option::Delete:
                action = [self, category] {
                    if (self) self->_beforeDeleteCheck(category);
                };
                break;
            case CategoryManageRules::Option::ToLevel2:
                action = [self, category] {
                    if (self) self->_changeLevel(category);
                };
                break;
            // Statistics lands here, and so would an option added to the rules without a case of
            // its own.
            default:
                action = [self, category] {
                    if (self) app_pages::openSingleStat(self, category);
                };
        }
        rows.append({categoryManageOptionText(option), action});
    }
    categoryManageShowOptions(this, category.name.value_or(QString()), rows);
}

void CateManageSinglePage::showSubOptions(const Category& parent, const Category& sub) {
    QPointer<CateManageSinglePage> self(this);
    QList<std::pair<QString, std::function<void()>>> rows;
    // Here the rules are handed the parent, not the subcategory, to pick the options.
    for (const CategoryManageRules::Option option : CategoryManageRules::subOptions(parent)) {
        std::function<void()> action;
        switch (option) {
            case CategoryManageRules::Option::Sort:
                // Sorting acts on the siblings, so the parent goes along; the same option on a
                // category passes none and sorts the top level.
                action = [self, parent, sub] {
                    if (self) CateSortPage::start(self, self->_book.bookId, sub.type, parent);
                };
                break;
            case CategoryManageRules::Option::Edit:
                action = [self, sub] {
                    if (self) CategorySubmitPage::start(self, self->_book.bookId, sub.type, sub);
                };
                break;
            case CategoryManageRules::Option::Delete:
                action = [self, sub] {
                    if (self) self->_beforeDeleteCheck(sub);
                };
                break;
            case CategoryManageRules::Option::ToLevel1:
                action = [self, sub] {
                    if (self) self->_changeLevel(sub);
                };
                break;
            case CategoryManageRules::Option::MoveToOtherParent:
                action = [self, sub] {
                    if (self) self->_moveSubCategory(sub);
                };
                break;
            default:
                action = [self, sub] {
                    if (self) app_pages::openSingleStat(self, sub);
                };
        }
        rows.append({categoryManageOptionText(option), action});
    }
    categoryManageShowOptions(this, sub.name.value_or(QString()), rows);
}

// The first gate of a delete: two cases end with a message, the third asks the user. The answer
// arrives through confirmCallback, so what showDialogReact() returns is dropped.
void CateManageSinglePage::_beforeDeleteCheck(const Category& category) {
    switch (CategoryManageRules::deleteRule(category)) {
        case CategoryManageRules::DeleteRule::HasSubCategories:
            functions::toast(S::current().category_delete_has_sub());
            return;
        case CategoryManageRules::DeleteRule::DefaultCategory:
            functions::toast(S::current().category_delete_default());
            return;
        case CategoryManageRules::DeleteRule::Confirm:
            break;
    }
    QPointer<CateManageSinglePage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_delete();
    options.message = S::current().category_delete_msg();
    options.themeColor = base::theme().colorScheme.error;
    options.confirmCallback = [self, category] {
        if (self) self->_doDeleteCheck(category);
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

// Takes the category by value: the copy in the caller's lambda may be gone after the first
// co_await, while a parameter is kept in the coroutine frame.
QCoro::Task<> CateManageSinglePage::_doDeleteCheck(Category category) {
    QPointer<CateManageSinglePage> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {});
    // Stays empty if the check throws, which tells a failed check apart from one that found no
    // bills.
    std::optional<DeleteCategoryCheckResult> result;
    const qint64 id = category.id.value_or(-1);
    try {
        ManagePresenter presenter;
        result = co_await presenter.deleteCheck(id);
    } catch (const std::exception&) {
        result.reset();
    }
    if (loading) loading->close();
    if (!self) co_return;
    if (!result) {
        functions::toast(S::current().common_error_failed());
        co_return;
    }
    // Bills waiting for the push count as the user's own: they need a
    // replacement too.
    if (result->count > 0 || result->other > 0 || result->pending > 0) {
        CategoryDeleteCheckPage::start(this, category, *result);
        co_return;
    }
    loading = showLoadingDialog(this, {});
    // The delete tells the pages itself ("category.delete"), also when
    // this one is left meanwhile.
    try {
        ManagePresenter presenter;
        // -1 goes where the other page passes the id of the replacement, as there are no bills to
        // hand over.
        co_await presenter.deleteCategory(id, -1);
    } catch (const std::exception&) {
    }
    // No member is used after this wait, so the dialog is tested but the tab needn't be.
    if (loading) loading->close();
}

// levelChange() decides whether a new parent has to be chosen or the move to the top confirmed.
// Both ways end in _doChangeLevel(), with the id of the parent or with -1 for the top level.
void CateManageSinglePage::_changeLevel(const Category& category) {
    QPointer<CateManageSinglePage> self(this);
    switch (CategoryManageRules::levelChange(category)) {
        case CategoryManageRules::LevelChange::HasSubCategories:
            functions::toast(S::current().category_level_has_sub());
            return;
        case CategoryManageRules::LevelChange::ChooseParent: {
            auto route = std::make_shared<QPointer<OverlayRoute>>();
            ChooseCategorySheet sheet;
            sheet.title = CategoryManageRules::chooseParentTitle(category.name.value_or(QString()));
            sheet.bookId = category.bookId;
            sheet.type = category.type;
            sheet.level = 1;
            // The category itself is left out, so it can't be chosen as its own parent.
            sheet.excludeIds = QList<qint64>{category.id.value_or(-1)};
            sheet.callback = [self, route, category](const Category& parent, const std::optional<Book>&) {
                if (*route) (*route)->close();
                if (self) self->_doChangeLevel(category, parent.id.value_or(-1));
            };
            *route = ChooseCategorySheet::show(this, std::move(sheet));
            return;
        }
        case CategoryManageRules::LevelChange::ConfirmTopLevel: {
            platform_utils::DialogReactOptions options;
            options.title = S::current().common_tips();
            options.message = S::current().category_move_to_level1_msg();
            options.confirmCallback = [self, category] {
                if (self) self->_doChangeLevel(category, -1);
            };
            static_cast<void>(platform_utils::showDialogReact(std::move(options)));
            return;
        }
        case CategoryManageRules::LevelChange::Nothing:
            return;
    }
}

// Waits for changeLevel() and reloads on success, so that the card shows up in its new place. If
// it returns false the list stays as it was.
QCoro::Task<bool> CateManageSinglePage::_doChangeLevel(Category category, qint64 parentId) {
    QPointer<CateManageSinglePage> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {});
    const bool changed = co_await CategoryManageRules::changeLevel(category, parentId);
    if (loading) loading->close();
    if (self && changed) self->_loadData(false);
    co_return changed;
}

// Leaves out the present parent, since moving there would change nothing. Book and type are taken
// from the subcategory, so the sheet is set to the same ones.
void CateManageSinglePage::_moveSubCategory(const Category& sub) {
    QPointer<CateManageSinglePage> self(this);
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseCategorySheet sheet;
    sheet.title = CategoryManageRules::chooseNewParentTitle(sub.name.value_or(QString()));
    sheet.bookId = sub.bookId;
    sheet.type = sub.type;
    sheet.level = 1;
    sheet.excludeIds = QList<qint64>{sub.parentId.value_or(-1)};
    sheet.callback = [self, route, sub](const Category& parent, const std::optional<Book>&) {
        if (*route) (*route)->close();
        if (self) self->_doMoveSubCategory(sub, parent.id.value_or(-1));
    };
    *route = ChooseCategorySheet::show(this, std::move(sheet));
}

// Follows the same course as _doChangeLevel(); the parameters are copies because the sheet's
// callback can be gone during the wait.
QCoro::Task<bool> CateManageSinglePage::_doMoveSubCategory(Category sub, qint64 parentId) {
    QPointer<CateManageSinglePage> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {});
    const bool moved = co_await CategoryManageRules::moveSubCategory(sub, parentId);
    if (loading) loading->close();
    if (self && moved) self->_loadData(false);
    co_return moved;
}

// --- page ------------------------------------------------------------------

void CategoryManagePage::start(QWidget* context, qint64 bookId, int initType) {
    // Finds the book in three steps: the current one if the id matches, else a database lookup for
    // the logged-in user, else a default book carrying the requested id. The id -1 skips the
    // lookup, and a standard exception in it counts as not found, so the page still opens.
    std::optional<Book> book;
    const BookManager& books = BookManager::instance();
    if (books.currentBook() && books.getCurrentBookId() == bookId) book = *books.currentBook();
    if (!book && bookId != -1) {
        try {
            if (const BookDao::Ptr found = BookDao().findByUserAndId(bookId, AccountManager::instance().getLoginUserId()))
                book = *found;
        } catch (const std::exception&) {
        }
    }
    if (!book) {
        book = Book::newDefaultBook(true);
        book->bookId = bookId;
    }
    gotoPage(context, new CategoryManagePage(*book, initType));
}

CategoryManagePage::CategoryManagePage(Book book, int initType, QWidget* parent)
    : QWidget(parent), _book(std::move(book)) {
    setObjectName(QStringLiteral("CategoryManagePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<CategoryManagePage> self(this);
    _segments = new SwitchButton({S::current().spend(), S::current().income()}, 0, [self](int index) {
        if (self) self->_onPageChange(index);
    });
    _segments->setObjectName(QStringLiteral("CateManageSegments"));
    _refreshButton = new ZTRefreshAppBarButton([self] {
        if (self) self->tab(self->_currentType)->forceRefresh();
    });
    ZTAppBar::SimpleBarActionOptions help;
    help.tooltips = S::current().common_help();
    help.materialGlyph = QStringLiteral("help_outline");
    QToolButton* helpButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->showGuide();
    }, help);
    helpButton->setObjectName(QStringLiteral("CateManageHelp"));
    ZTAppBarOptions bar;
    bar.titleWidget = _segments;
    bar.centerTitle = true;
    bar.actions = {_refreshButton, helpButton};
    // A tap on the bar takes the shown tab back to its top.
    bar.onTap = [self] {
        if (self) self->tab(self->_currentType)->listView()->scrollToTop();
    };
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    _pager = new QStackedWidget(this);
    // Makes a callback that remembers its tab. Both tabs report to one shared button, so a report
    // is dropped unless its tab is the one shown; showAdd below does the same for the add button.
    auto refreshing = [self](int type) {
        return [self, type](bool on) {
            if (!self || self->_currentType != type) return;
            self->_refreshButton->updateRefreshState(on);
        };
    };
    auto showAdd = [self](int type) {
        return [self, type](bool visible) {
            if (!self || self->_currentType != type) return;
            self->setAddShown(visible);
        };
    };
    _spending = new CateManageSinglePage(0, _book, refreshing(0), showAdd(0), _pager);
    _income = new CateManageSinglePage(1, _book, refreshing(1), showAdd(1), _pager);
    // The order matters: _onPageChange() uses the type as the pager's index, so type 0 has to be
    // added first and type 1 second.
    _pager->addWidget(_spending);
    _pager->addWidget(_income);
    column->addWidget(_pager, 1);

    _addButton = new QPushButton(S::current().category_title_add(), this);
    _addButton->setObjectName(QStringLiteral("CateManageAdd"));
    _addButton->setIcon(QIcon(base::glyphPicture(base::Glyph::Plus, 18, base::theme().colorScheme.onSecondary)));
    _addButton->setMinimumHeight(44);
    _addButton->setCursor(Qt::PointingHandCursor);
    connect(_addButton, &QPushButton::clicked, this, [this] {
        CategorySubmitPage::start(this, _book.bookId, _currentType);
    });
    // The button stands over the pager and slides away downwards.
    _addRow = new QWidget(this);
    // Margins of 8 above and 12 below around a button of at least 44 make the row at least 64
    // high.
    auto* addLayout = new QVBoxLayout(_addRow);
    addLayout->setContentsMargins(12, 8, 12, 12);
    addLayout->addWidget(_addButton);
    _addSlide = new QPropertyAnimation(_addRow, "pos", this);
    _addSlide->setDuration(250);
    _addSlide->setEasingCurve(QEasingCurve::InOutCubic);
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        _addButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                                 "font-size: %3px; }")
                                      .arg(theme.colorScheme.secondary.name(), theme.colorScheme.onSecondary.name())
                                      .arg(theme.bodyLarge.size));
        update();
    });
    // The pager starts on its first widget, the tab of type 0, so just type 1 needs a switch;
    // other values stay on the first tab.
    if (initType == 1) {
        Delays::current().after(0, this, [self] {
            if (self) self->_onPageChange(1);
        });
    }
}

CategoryManagePage::~CategoryManagePage() = default;

// An unchanged state returns early, so repeated reports while scrolling don't start a running
// slide anew.
void CategoryManagePage::setAddShown(bool shown) {
    if (_showAdd == shown) return;
    _showAdd = shown;
    placeAddButton(true);
}

// The row is in no layout, so its place is set here. In a page 600 high with a row of 64 it stands
// at 536 when shown and at 600, just below the edge, when hidden.
void CategoryManagePage::placeAddButton(bool animated) {
    const int height = _addRow->sizeHint().height();
    _addRow->resize(width(), height);
    const QPoint target(0, _showAdd ? this->height() - height : this->height());
    // A running slide would overwrite the new position. The next one starts from where the row is
    // now, so a change halfway doesn't make it jump.
    _addSlide->stop();
    _addRow->raise();
    if (!animated || !isVisible()) {
        _addRow->move(target);
        return;
    }
    _addSlide->setStartValue(_addRow->pos());
    _addSlide->setEndValue(target);
    _addSlide->start();
}

void CategoryManagePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Placed without a slide, since the row has to keep to the new width and bottom edge at once.
    placeAddButton(false);
}

void CategoryManagePage::_onPageChange(int type) {
    if (type != 0 && type != 1) return;
    // Brings the segments in line when the change came from the keyboard or the start type instead
    // of a tap on them.
    _segments->setSelectedIndex(type);
    if (type == _currentType) return;
    _currentType = type;
    _pager->setCurrentIndex(type);
    // The tab left behind can't switch the refresh state off any more, as its reports are now
    // dropped. Scrolling there may also have hidden the add button, so that is brought back as
    // well.
    _refreshButton->updateRefreshState(false);
    setAddShown(true);
    tab(type)->listView()->setFocus();
}

void CategoryManagePage::showGuide() {
    const S& s = S::current();
    ListSheetOptions sheet;
    sheet.title = s.common_guide_title();
    SimpleOptionListOptions extra;
    // Hint n goes with option n, so both lists need the same order.
    extra.hints = {s.category_mange_guide1_hint(), s.category_mange_guide2_hint(), s.category_mange_guide3_hint()};
    const QStringList options{s.category_mange_guide1(), s.category_mange_guide2(), s.category_mange_guide3()};
    openSheet(this, [options, sheet, extra](QWidget*) {
        return new SimpleOptionListSheet(options, {}, sheet, extra);
    });
}

void CategoryManagePage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        tab(_currentType)->forceRefresh();
        return;
    }
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_Tab) {
        // Subtracting from 1 swaps the tabs: 0 becomes 1 and 1 becomes 0. Qt uses plain Tab to
        // move the focus, while Ctrl+Tab reaches key handlers like this one.
        _onPageChange(1 - _currentType);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Reads the colour at paint time, so after a theme change the update() in the constructor's
// callback is enough for the background.
void CategoryManagePage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
