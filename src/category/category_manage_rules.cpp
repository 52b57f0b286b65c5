/*
 * Decides what may be done with a category from its level, parent and subcategories, and carries
 * out the two server calls that move one. changeLevel and moveSubCategory both hand the answer to
 * categoryManageRulesStore, which updates the local row and then posts the update event with the
 * category's type. Their result is true only if the server succeeded and sent a category back.
 */
#include "category/category_manage_rules.h"

#include "account/account_manager.h"
#include "category/base_presenter.h"
#include "category/manage_presenter.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/category_api.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

bool categoryManageRulesStore(const APIResult& result) {
    if (!result.isSuccess()) return false;
    const Category* saved = result.dataAs<Category>();
    if (!saved) return false;
    Category row = *saved;
    // Rows of book -1 are read back by the local user id, so the row must carry it whatever id the
    // server wrote.
    if (row.bookId.value_or(-1) == -1) row.userid = BasePresenter::localUserId();
    try {
        CategoryDao().update(row);
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Storing the changed category failed: ") + QString::fromUtf8(error.what()));
    }
    // Sent even if the local update failed, because the server has already made the change.
    EventBus::instance().sendEvent(EventNames::categoryUpdate, row.type);
    return true;
}

}  // namespace

bool CategoryManageRules::isTopLevel(const Category& category) {
    // A missing level or parent reads as 0, which fits neither this test nor isSubCategory;
    // levelChange then answers Nothing.
    return category.level.value_or(0) == 1 && category.parentId.value_or(0) == -1;
}

bool CategoryManageRules::isSubCategory(const Category& category) {
    return category.level.value_or(0) == 2 && category.parentId.value_or(0) > 0;
}

CategoryManageRules::DeleteRule CategoryManageRules::deleteRule(const Category& category) {
    // Tested before editable, so even an editable category is held back while it has
    // subcategories.
    if (isTopLevel(category) && category.getSubListCount() > 0) return DeleteRule::HasSubCategories;
    // A category without an editable value counts as editable.
    if (category.editable.value_or(1) == 1) return DeleteRule::Confirm;
    return DeleteRule::DefaultCategory;
}

CategoryManageRules::LevelChange CategoryManageRules::levelChange(const Category& category) {
    // A top-level category can move below a parent only when it has no subcategories of its own.
    if (isTopLevel(category))
        return category.getSubListCount() > 0 ? LevelChange::HasSubCategories : LevelChange::ChooseParent;
    if (isSubCategory(category)) return LevelChange::ConfirmTopLevel;
    return LevelChange::Nothing;
}

bool CategoryManageRules::shouldRefresh(bool force, int memberCount, qint64 bookId, int type) {
    // needRefresh is asked only if the refresh is not forced and there are fewer than two members.
    return force || memberCount >= 2 || ManagePresenter::needRefresh(bookId, type);
}

QList<CategoryManageRules::Option> CategoryManageRules::parentOptions() {
    return {Option::Edit, Option::Sort, Option::Delete, Option::ToLevel2, Option::Statistics};
}

QList<CategoryManageRules::Option> CategoryManageRules::subOptions(const Category& parent) {
    QList<Option> options;
    // Sorting needs at least two subcategories; with one, the list starts with Edit.
    if (parent.getSubListCount() > 1) options.append(Option::Sort);
    options << Option::Edit << Option::Delete << Option::ToLevel1 << Option::MoveToOtherParent << Option::Statistics;
    return options;
}

QCoro::Task<bool> CategoryManageRules::changeLevel(Category category, qint64 parentId) {
    // A category without an id is sent as -1.
    const APIResult result = co_await CategoryAPI().changeLevel(AccountManager::instance().getLoginUserId(),
                                                                category.id.value_or(-1), parentId);
    co_return categoryManageRulesStore(result);
}

QCoro::Task<bool> CategoryManageRules::moveSubCategory(Category category, qint64 parentId) {
    const APIResult result = co_await CategoryAPI().moveSubCategory(AccountManager::instance().getLoginUserId(),
                                                                    category.id.value_or(-1), parentId);
    co_return categoryManageRulesStore(result);
}

QString CategoryManageRules::chooseNewParentTitle(const QString& name) {
    return S::current().category_choose_new_parent_title(name);
}

QString CategoryManageRules::chooseParentTitle(const QString& name) {
    return S::current().category_choose_parent_title(name);
}
