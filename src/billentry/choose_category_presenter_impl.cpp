/*
 * Runs the category grid of the entry form: loads the tree from local storage, settles which
 * category is chosen, then asks the refresher for a newer tree. Local and fetched trees pass
 * through the same two steps, _setSelectedCategory and then _refreshList, so the choice and the
 * open node are settled before the redraw. The choice lives in the shared notifier under book and
 * type, while the tree and the open node belong to the presenter. The book id is asked from the
 * form anew at each use, so the form must switch books before it calls onBookChanged.
 */
#include "billentry/choose_category_presenter_impl.h"

#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "billentry/bill_entry_state.h"
#include "core/config/user_api_configs.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv_keys.h"
#include "core/network/api/api_result.h"
#include "core/network/api/category_api.h"
#include "category/manage_presenter.h"
#include "database/category_dao.h"
#include "responsive/responsive.h"
#include "utils/logger.h"

namespace {

// The parameters are taken by value because the coroutine outlives the call that started it; its
// frame keeps `done` until the answer comes.
QCoro::Task<> chooseCategoryFetch(qint64 bookId, int type, ICategoryRefresher::Done done) {
    // QList::value gives an empty list for an index out of range, so a result with fewer than two
    // trees is handled below without a crash.
    const QList<QList<Category>> lists = co_await ManagePresenter().refresh(bookId, type);
    // Type -1 (both trees, the book list's switch) hands back the spending one.
    const QList<Category>& ofType = type == 1 ? lists.value(1) : lists.value(0);
    // None is reported only when both trees are empty. With type 1 and a spending tree but no
    // income tree, `done` gets an empty list instead.
    if (ofType.isEmpty() && lists.value(0).isEmpty() && lists.value(1).isEmpty()) {
        done(std::nullopt);
        co_return;
    }
    done(ofType);
}

class ServerCategoryRefresher final : public ICategoryRefresher {
public:
    bool needRefresh(qint64 bookId, int type) override {
        return ManagePresenter::needRefresh(bookId, type);
    }
    // A QCoro task starts at once and runs on after its Task object is dropped, so the result can
    // be discarded here.
    void refresh(qint64 bookId, int type, Done done) override {
        // Logged out, the server answers with its default tree for the
        // local book, so a fresh installation has categories too.
        static_cast<void>(chooseCategoryFetch(bookId, type, std::move(done)));
    }
};

}  // namespace

// The notifier is held by reference and must outlive the presenter. A null refresher leaves the
// grid on local data only.
ChooseCategoryPresenterImpl::ChooseCategoryPresenterImpl(ChooseCategoryNotifier& choice, Inputs inputs,
                                                         std::shared_ptr<ICategoryRefresher> refresher)
    : _choice(choice), _inputs(std::move(inputs)), _refresher(std::move(refresher)) {
    _expandSubList = UserApiConfigs::isExpandSubList();
}

// Answers still on their way check this flag through a weak pointer and return before they touch
// the destroyed presenter.
ChooseCategoryPresenterImpl::~ChooseCategoryPresenterImpl() { *_alive = false; }

namespace {
// The factory is shared by the whole process and stays set until it is replaced.
std::function<std::shared_ptr<ICategoryRefresher>()>& categoryRefresherFactory() {
    static std::function<std::shared_ptr<ICategoryRefresher>()> factory;
    return factory;
}
}  // namespace

std::shared_ptr<ICategoryRefresher> ChooseCategoryPresenterImpl::serverRefresher() {
    if (categoryRefresherFactory()) return categoryRefresherFactory()();
    return std::make_shared<ServerCategoryRefresher>();
}

void ChooseCategoryPresenterImpl::setRefresherFactoryForTests(
    std::function<std::shared_ptr<ICategoryRefresher>()> factory) {
    categoryRefresherFactory() = std::move(factory);
}

CategoryGridShape ChooseCategoryPresenterImpl::gridShape(const QSizeF& window) {
    const bool landscape = Responsive::isLandscape(window);
    // Narrow windows are settled first, whatever their orientation: 360 by 640 gives 5 columns at
    // 0.9.
    if (window.width() <= 375) return {5, 0.9};
    // The desktop ratio turns at 1.3: 1300 by 1000 gives cells of 2.0, 1200 by 1000 gives 1.0. The
    // height test keeps a zero height out of the division.
    if (Responsive::isDesktop(window))
        return {8, window.height() > 0 && window.width() / window.height() >= 1.3 ? 2.0 : 1.0};
    if (Responsive::isTablet(window)) return {6, landscape ? 2.2 : 1.2};
    return {5, landscape ? 2.0 : 1.0};
}

const QList<Category>& ChooseCategoryPresenterImpl::tree() const {
    // Static, so that a reference can be returned before the first load; loaded() tells that case
    // from a tree that is really empty.
    static const QList<Category> empty;
    return _tree ? *_tree : empty;
}

std::optional<Category> ChooseCategoryPresenterImpl::choice() const {
    return _choice.get(_inputs.bookId ? _inputs.bookId() : -1, _inputs.type);
}

std::optional<qint64> ChooseCategoryPresenterImpl::chosenParentId() const {
    const std::optional<Category> chosen = choice();
    if (!chosen) return std::nullopt;
    // A missing, zero or negative parent id marks a top-level category. Id 40 with parent 12 gives
    // 12; id 12 with parent 0 gives 12 too.
    if (chosen->parentId.value_or(-1) > 0) return chosen->parentId;
    return chosen->id;
}

void ChooseCategoryPresenterImpl::_redraw() const {
    if (_inputs.redraw) _inputs.redraw();
}

void ChooseCategoryPresenterImpl::_initCategoryList() {
    const qint64 bookId = _inputs.bookId ? _inputs.bookId() : -1;
    const QList<Category> tree = BasePresenter().loadList(bookId, _inputs.type);
    _setSelectedCategory(tree, false);
    // The tree must be stored before _updateCategoryList runs, which looks at it to decide whether
    // a fetch is needed.
    _refreshList(tree, true);
    _updateCategoryList();
}

void ChooseCategoryPresenterImpl::_loadListFromDB() {
    const qint64 bookId = _inputs.bookId ? _inputs.bookId() : -1;
    const QList<Category> tree = BasePresenter().loadList(bookId, _inputs.type);
    _refreshList(tree, true);
}

void ChooseCategoryPresenterImpl::_updateCategoryList() {
    if (!_refresher) return;
    const qint64 bookId = _inputs.bookId ? _inputs.bookId() : -1;
    // An empty tree is fetched even when the refresher sees no need, so that the grid does not
    // stay blank.
    if (!_refresher->needRefresh(bookId, _inputs.type) && !tree().isEmpty()) {
        logger::logd(QStringLiteral("分类%1不需要更新").arg(_inputs.type));
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    _refresher->refresh(bookId, _inputs.type, [this, alive, bookId](const std::optional<QList<Category>>& tree) {
        const std::shared_ptr<bool> still = alive.lock();
        // A failed or empty answer is dropped, which keeps the tree already shown.
        if (!still || !*still || !tree || tree->isEmpty()) return;
        // A tree for a book the form has left since is not this page's.
        if ((_inputs.bookId ? _inputs.bookId() : -1) != bookId) return;
        _setSelectedCategory(*tree, true);
        _refreshList(*tree, true);
    });
}

void ChooseCategoryPresenterImpl::_setSelectedCategory(const QList<Category>& tree, bool keepChoice) {
    // A refresh that arrives after a pick keeps that pick while it exists.
    if (keepChoice) {
        const std::optional<Category> chosen = choice();
        if (chosen && chosen->id && categoryTreeHolds(tree, *chosen->id)) return;
    }
    std::optional<Category> taken;
    // Without a given category the first top-level one is taken; a given id that is in neither
    // level leaves the choice at none.
    if (_inputs.firstCategoryId < 1) {
        if (!tree.isEmpty()) {
            taken = tree.first();
            _expandFirstSubListDefault(*taken);
        }
    } else {
        for (const Category& parent : tree) {
            if (parent.id == _inputs.firstCategoryId) {
                taken = parent;
                break;
            }
            if (parent.subList) {
                for (const Category& sub : *parent.subList) {
                    if (sub.id == _inputs.firstCategoryId) {
                        taken = sub;
                        break;
                    }
                }
            }
            // The inner break leaves only the loop over the subcategories; this one ends the
            // search.
            if (taken) break;
        }
    }
    if (!_choice.select(taken)) _redraw();
    if (_inputs.onSelect) _inputs.onSelect(taken);
}

void ChooseCategoryPresenterImpl::_expandFirstSubListDefault(const Category& category) {
    // A closed node counts as a value too, so once a list was closed or the book changed, the
    // first sub-list no longer opens by itself.
    if (!_expandSubList || _node.has_value() || category.getSubListCount() <= 0) return;
    _node = OpenedCategoryNode{category, 0, 0};
}

void ChooseCategoryPresenterImpl::_refreshList(const QList<Category>& tree, bool redraw) {
    // The node holds a copy of its category, so it is replaced by the one with the same id in the
    // new tree to show current subcategories; if that id is gone, the node closes.
    if (_node && _node->category) {
        std::optional<Category> same;
        for (const Category& parent : tree)
            if (parent.id == _node->category->id) same = parent;
        if (same) _node->category = same;
        else _node = OpenedCategoryNode{};
    }
    _tree = tree;
    if (redraw) _redraw();
}

void ChooseCategoryPresenterImpl::onBookChanged() {
    _node = OpenedCategoryNode{};
    _initCategoryList();
}

void ChooseCategoryPresenterImpl::onCategoryEvent(int type) {
    logger::logd(QStringLiteral("category event for type %1").arg(type));
    if (type == _inputs.type) _loadListFromDB();
}

// Tapping the open parent closes it and moves the choice to the parent. With sub 40 of parent 12
// chosen and the list closed, the first tap on 12 opens it and keeps 40, and the second closes it
// and chooses 12.
void ChooseCategoryPresenterImpl::_onClickParent(const Category& category, int row, int column) {
    if (_node && _node->category && _node->category->id == category.id) {
        _node = OpenedCategoryNode{};
        _choice.select(category);
        _redraw();
        return;
    }
    if (category.getSubListCount() > 0) _node = OpenedCategoryNode{category, row, column};
    else _node = OpenedCategoryNode{};
    const std::optional<Category> chosen = choice();
    // A subcategory chosen under this parent stays chosen.
    const bool subChosen = chosen && chosen->parentId.value_or(-1) > 0 && chosen->parentId == category.id;
    if (!subChosen) _choice.select(category);
    _redraw();
    if (_inputs.onSelect) _inputs.onSelect(category);
}

void ChooseCategoryPresenterImpl::_onClickSub(const Category& category) {
    _choice.select(category);
    _redraw();
    if (_inputs.onSelect) _inputs.onSelect(category);
}
