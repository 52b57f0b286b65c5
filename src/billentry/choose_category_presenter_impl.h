#pragma once

#include <QList>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

#include "bean/category.h"

class ChooseCategoryNotifier;

// Which top-level category has its subcategories open below its row. A
// closed node has no category and row and column -1.
struct OpenedCategoryNode {
    std::optional<Category> category;
    int row = -1;
    int column = -1;
};

// How the category tree of a book and type is fetched from the server at
// most once a day.
class ICategoryRefresher {
public:
    using Done = std::function<void(const std::optional<QList<Category>>& tree)>;
    virtual ~ICategoryRefresher() = default;
    // False while the mark of the book and type is younger than a day.
    virtual bool needRefresh(qint64 bookId, int type) = 0;
    // Fetches, stores locally, renews the mark; `done` gets the tree of the
    // type (none on failure). May answer later, or never.
    virtual void refresh(qint64 bookId, int type, Done done) = 0;
};

// The columns of the category grid and the width to height of a cell.
struct CategoryGridShape {
    int columns = 5;
    double cellRatio = 1;
    bool operator==(const CategoryGridShape&) const = default;
};

// The category grid of the entry form without its widgets: the tree of one
// type in the form's book, the choice and the open sub-list, the tap rules
// and the daily server refresh.
class ChooseCategoryPresenterImpl {
public:
    struct Inputs {
        int type = 0;                 // 0 spending (also reimbursable), 1 income
        qint64 firstCategoryId = -1;  // the edited or copied bill's category
        std::function<qint64()> bookId;
        // Every pick and initial selection (none included).
        std::function<void(const std::optional<Category>&)> onSelect;
        std::function<void()> redraw;
    };

    ChooseCategoryPresenterImpl(ChooseCategoryNotifier& choice, Inputs inputs,
                                std::shared_ptr<ICategoryRefresher> refresher = nullptr);
    ~ChooseCategoryPresenterImpl();

    // The default refresher: "category/listv2" through the category API.
    static std::shared_ptr<ICategoryRefresher> serverRefresher();
    // Makes serverRefresher() give the factory's refresher (tests); an empty
    // function restores the server.
    static void setRefresherFactoryForTests(std::function<std::shared_ptr<ICategoryRefresher>()> factory);
    static CategoryGridShape gridShape(const QSizeF& window);

    void _initCategoryList();
    void _loadListFromDB();
    void onBookChanged();
    // An event naming a category type ("category.update" and
    // "category.reorder": the type; "category.delete": [id, type]).
    void onCategoryEvent(int type);

    void _onClickParent(const Category& category, int row, int column);
    void _onClickSub(const Category& category);

    bool loaded() const { return _tree.has_value(); }
    const QList<Category>& tree() const;
    const OpenedCategoryNode* node() const { return _node ? &*_node : nullptr; }
    std::optional<Category> choice() const;
    int type() const { return _inputs.type; }
    bool expandSubList() const { return _expandSubList; }
    // The choice's top-level category id (itself when it is one).
    std::optional<qint64> chosenParentId() const;

private:
    void _setSelectedCategory(const QList<Category>& tree, bool keepChoice);
    void _expandFirstSubListDefault(const Category& category);
    void _refreshList(const QList<Category>& tree, bool redraw);
    void _updateCategoryList();
    void _redraw() const;

    ChooseCategoryNotifier& _choice;
    Inputs _inputs;
    std::shared_ptr<ICategoryRefresher> _refresher;
    std::optional<QList<Category>> _tree;
    std::optional<OpenedCategoryNode> _node;
    bool _expandSubList = true;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
