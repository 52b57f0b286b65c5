#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/category.h"
#include "category/manage_presenter.h"

class CategoryListModel;
class QVBoxLayout;
class ReorderableListView;

// Puts one level of a category tree in a new order: the top-level
// categories of a book and type, or the subcategories of one parent. Rows
// are dragged (or moved with Ctrl+Up and Ctrl+Down); "Save" sends the
// order to the server and, once it took it, stores it and closes.
class CateSortPage : public QWidget {
    Q_OBJECT
public:
    CateSortPage(qint64 bookId, int type, std::optional<Category> parentCate, bool isSheet, QWidget* parent = nullptr);
    ~CateSortPage() override;

    // A dialog with a close button on desktop widths, else a page.
    static void start(QWidget* context, qint64 bookId, int type, const std::optional<Category>& parentCate = std::nullopt);

    // Reads the level now (the page does it 250 ms after it starts).
    void _loadData();
    QCoro::Task<bool> _saveOrders();

    bool loaded() const { return _loaded; }
    bool saving() const { return _saving; }
    bool changed() const { return _changed; }
    const QList<Category>& list() const { return _list; }
    ReorderableListView* listView() const { return _listView; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildAppBar();

    qint64 _bookId;
    int _type;
    std::optional<Category> _parentCate;
    bool _isSheet;
    bool _loaded = false;
    bool _saving = false;
    bool _changed = false;
    ManagePresenter _presenter;
    QList<Category> _list;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    QWidget* _body = nullptr;
    ReorderableListView* _listView = nullptr;
    CategoryListModel* _model = nullptr;
};
