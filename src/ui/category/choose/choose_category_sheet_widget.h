#pragma once

#include <QList>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "bean/book.h"
#include "bean/category.h"
#include "category/manage_presenter.h"
#include "ui/widget/abs_list_sheet.h"

class CategoryListModel;
class OverlayRoute;

// The inputs of the choose-category sheet. A pick goes to the callback with
// the sheet's book (none unless showBook is set and a book is known); the
// caller closes the sheet there.
struct ChooseCategorySheet {
    QString title;
    std::optional<qint64> bookId;  // none: the local default book
    int type = 0;
    std::optional<QList<qint64>> excludeIds;
    int level = 2;  // 1: top-level categories only; 2: each followed by its subcategories
    bool showBook = false;
    bool shrinkWrap = false;
    std::function<void(const Category&, const std::optional<Book>&)> callback;

    // Opens the sheet (a dialog on desktop widths, else a bottom sheet).
    static OverlayRoute* show(QWidget* context, ChooseCategorySheet sheet);
};

// One row of the sheet, painted by category_item::buildCategoryItemForChooseSheet.
class CategoryChooseSheetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// One type of one book as a flat list: the top-level categories, with
// level 2 each followed by its subcategories, less the excluded ones. The
// local rows first; the server only when they are empty. With showBook a
// header action names the book and switches to another one.
class ChooseCategorySheetWidget : public AbsListSheetState<Category> {
    Q_OBJECT
public:
    explicit ChooseCategorySheetWidget(ChooseCategorySheet sheet, QWidget* parent = nullptr);

    // The flat list of a tree for the level and exclusions.
    static QList<Category> _filterList(const QList<Category>& tree, int level, const std::optional<QList<qint64>>& excludeIds);

    qint64 bookIdInUse() const { return _bookId; }
    const std::optional<Book>& bookInUse() const { return _book; }
    QListView* listView() const { return _list; }
    // A tap on the row.
    void tapRow(int row);
    // Takes the book as the one in use (the book switch's pick): reloads
    // unless it is the book already in use. False when nothing changed.
    bool _switchToBook(const Book& book);

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const Category& item, int index) override;
    QList<ActionItem> buildActions() override;
    QWidget* buildListWidget() override;
    void updateListWidget() override;

private:
    void _chooseBook();
    void _loadInitBook();

    ChooseCategorySheet _sheet;
    ManagePresenter _presenter;
    qint64 _bookId = -1;
    std::optional<Book> _book;
    QListView* _list = nullptr;
    CategoryListModel* _model = nullptr;
};
