#pragma once

#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "bean/category.h"
#include "category/manage_presenter.h"
#include "core/eventbus/base_state.h"

class CategoryListModel;
class CateManageSinglePage;
class EmptyListHintWidget;
class QPropertyAnimation;
class QStackedWidget;
class QPushButton;
class ScrollHideViewWrapper;
class SwitchButton;
class ZTRefreshAppBarButton;
class ZTRefreshIndicator;

// The card of a top-level category, painted by
// category_item::buildCategoryItemForManage; the card under the focus
// marks its focused part (0 the row, 1.. a subcategory, then "Add
// Subcategory").
class CategoryManageCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CategoryManageCardDelegate(const CateManageSinglePage* page, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void changed(const QModelIndex& index) { Q_EMIT sizeHintChanged(index); }

private:
    const CateManageSinglePage* _page;
};

// The card list of a tab: a click on a card's part runs it; Left and Right
// walk the parts of an open card, Enter runs the focused part, the menu key
// (or Shift+Enter) and a right click open the options.
class CateManageListView : public QListView {
    Q_OBJECT
public:
    explicit CateManageListView(CateManageSinglePage* page, QWidget* parent = nullptr);
    int focusedPart() const { return _focusedPart; }
    // The part under a point of the viewport: -1 none, 0 the row, -2 the
    // "more" button, 1.. the subcategories, then the add cell.
    int partAt(const QPoint& position, int* row) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    CateManageSinglePage* _page;
    int _focusedPart = 0;
};

// One tab of the management page: the top-level categories of one type of
// the book as expandable cards with their subcategories.
class CateManageSinglePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    CateManageSinglePage(int type, Book book, std::function<void(bool)> onRefreshing, std::function<void(bool)> onShowAdd,
                         QWidget* parent = nullptr);
    ~CateManageSinglePage() override;

    std::optional<EventMap> initEventBus() override;

    int type() const { return _type; }
    const Book& book() const { return _book; }
    const QList<Category>& list() const { return _list; }
    bool loaded() const { return _loaded; }
    bool isExpanded(qint64 id) const { return _expanded.contains(id); }
    int subColumns() const;
    CateManageListView* listView() const { return _view; }

    void forceRefresh();
    void _loadData(bool refresh);
    QCoro::Task<> _onRefresh(bool force);
    void toggle(int row);
    // The part of a card was tapped (see CateManageListView::partAt).
    void runPart(int row, int part);
    void showParentOptions(const Category& category);
    void showSubOptions(const Category& parent, const Category& sub);
    void _beforeDeleteCheck(const Category& category);
    QCoro::Task<> _doDeleteCheck(Category category);
    void _changeLevel(const Category& category);
    QCoro::Task<bool> _doChangeLevel(Category category, qint64 parentId);
    void _moveSubCategory(const Category& sub);
    QCoro::Task<bool> _doMoveSubCategory(Category sub, qint64 parentId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    int _type;
    Book _book;
    std::function<void(bool)> _onRefreshing;
    std::function<void(bool)> _onShowAdd;
    QList<Category> _list;
    bool _loaded = false;
    bool _started = false;
    QSet<qint64> _expanded;
    ManagePresenter _presenter;
    CategoryListModel* _model = nullptr;
    CateManageListView* _view = nullptr;
    CategoryManageCardDelegate* _delegate = nullptr;
    ZTRefreshIndicator* _refresh = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    ScrollHideViewWrapper* _scrollHide = nullptr;
};

// The category trees of one book: a spending and an income tab, the
// refresh and help actions, and the button that adds a category.
class CategoryManagePage : public QWidget {
    Q_OBJECT
public:
    // The room under the last card, clear of the add button.
    static constexpr int kAddButtonRoom = 64;

    CategoryManagePage(Book book, int initType, QWidget* parent = nullptr);
    ~CategoryManagePage() override;

    static void start(QWidget* context, qint64 bookId, int initType);

    int currentType() const { return _currentType; }
    CateManageSinglePage* tab(int type) const { return type == 0 ? _spending : _income; }
    void _onPageChange(int type);
    void showGuide();
    // The add button slides in (shown) or out downwards.
    bool addShown() const { return _showAdd; }
    void setAddShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAddButton(bool animated);

    Book _book;
    int _currentType = 0;
    bool _showAdd = true;
    SwitchButton* _segments = nullptr;
    ZTRefreshAppBarButton* _refreshButton = nullptr;
    QStackedWidget* _pager = nullptr;
    CateManageSinglePage* _spending = nullptr;
    CateManageSinglePage* _income = nullptr;
    QPushButton* _addButton = nullptr;
    QWidget* _addRow = nullptr;
    QPropertyAnimation* _addSlide = nullptr;
};
