#pragma once

#include <QList>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/category.h"
#include "category/manage_presenter.h"
#include "ui/widget/sort_page_base.h"

class CategoryListModel;

// Puts one level of a category tree in a new order: the top-level
// categories of a book and type, or the subcategories of one parent. Rows
// are dragged (or moved with Ctrl+Up and Ctrl+Down); "Save" sends the
// order to the server and, once it took it, stores it and closes. Until
// the level is read the page shows only its app bar.
class CateSortPage : public SortPageBase {
    Q_OBJECT
public:
    CateSortPage(qint64 bookId, int type, std::optional<Category> parentCate, bool isSheet, QWidget* parent = nullptr);
    ~CateSortPage() override;

    // A dialog with a close button on desktop widths, else a page.
    static void start(QWidget* context, qint64 bookId, int type, const std::optional<Category>& parentCate = std::nullopt);

    // Reads the level now (the page does it 250 ms after it starts).
    void _loadData();
    // Saves the shown order; true once the server took it (the page then
    // closes).
    QCoro::Task<bool> _saveOrders();

    bool loaded() const { return _loaded; }
    bool saving() const { return _saving; }
    bool changed() const { return _changed; }
    const QList<Category>& list() const { return _list; }
    ReorderableListView* listView() const { return SortPageBase::list(); }
    QString title() const override;

protected:
    bool orderChanged() const override { return _changed; }
    bool orderSaving() const override { return _saving; }
    void moveRow(int from, int to) override;
    QCoro::Task<bool> saveOrder() override;

private:
    qint64 _bookId;
    int _type;
    std::optional<Category> _parentCate;
    bool _loaded = false;
    bool _saving = false;
    bool _changed = false;
    ManagePresenter _presenter;
    QList<Category> _list;
    CategoryListModel* _model = nullptr;
};
