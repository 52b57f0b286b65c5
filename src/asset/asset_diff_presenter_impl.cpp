/*
 * Works out the bill that would account for the gap between two balances. The constructor restores
 * the remembered mark and the guide flag. Category and book stay empty until _loadInitData or
 * setCategory fills them. _confirmResult packs the answer and writes the category and mark back to
 * the key-value store, where the next page finds them.
 */
#include "asset/asset_diff_presenter_impl.h"

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

#include <cmath>

namespace {

// Income and spending remember their categories apart: type 1 gives "asset_diff_last_cate_1", type
// 0 "asset_diff_last_cate_0".
QString assetDiffCategoryKey(int billType) {
    return QLatin1String(AssetDiffPresenterImpl::kLastCategoryKeyPrefix) + QString::number(billType);
}

}  // namespace

AssetDiffPresenterImpl::AssetDiffPresenterImpl(double oldValue, double newValue)
    : _oldValue(oldValue), _newValue(newValue) {
    _billFlagOpen = UserApiConfigs::isBillFlagOpen();
    _showGuide = KV::getUserBool(QLatin1String(kShowGuideKey), true);
    // For an income, a remembered 2 or 3 is dropped to 0 as a whole, while 1 stays.
    _billFlag = int(KV::getUserInt(QLatin1String(kLastBillFlagKey), 0).value_or(0));
    // An income never leaves the budget.
    if (_getBillType() == 1 && (_billFlag & 2)) _billFlag = 0;
}

// Plain double subtraction leaves a residue (0.3 - 0.1 is not exactly 0.2), and the bill type
// rests on the sign of this result.
double AssetDiffPresenterImpl::difference() const { return Decimal::sub(_newValue, _oldValue); }

QString AssetDiffPresenterImpl::differenceText() const { return date_utils::formatMoney(std::abs(difference())); }

void AssetDiffPresenterImpl::setCategory(const Category& category, const std::optional<Book>& book) {
    _category = category;
    if (book) _book = book;
}

// Equal balances count as spending.
int AssetDiffPresenterImpl::_getBillType() const { return difference() > 0 ? 1 : 0; }

bool AssetDiffPresenterImpl::_loadInitData() {
    const int type = _getBillType();
    const QString userId = AccountManager::instance().getLoginUserId();
    const qint64 id = KV::getUserInt(assetDiffCategoryKey(type), -1).value_or(-1);
    _category.reset();
    _book.reset();
    if (id > 0) {
        if (const auto found = CategoryDao().findById(id)) {
            _category = *found;
            // The book is looked up for the logged-in user, so a category remembered from somebody
            // else's book finds none here.
            if (const auto book = BookDao().findByUserAndId(found->bookId, userId)) _book = *book;
        }
    }
    // A category belongs to its book, so falling back to the default book drops the category as
    // well, and the step below picks one from the new book.
    if (!_book) {
        _book = Book::newDefaultBook();
        _category.reset();
    }
    if (!_category) {
        if (const auto found = CategoryDao().findDefaultCategory(userId, _book->bookId, type)) _category = *found;
    }
    return _category.has_value();
}

QString AssetDiffPresenterImpl::_generateDefaultRemark() const {
    return S::current().asset_money_diff_short() + QStringLiteral("(") + date_utils::formatMoney(_oldValue) +
           QStringLiteral(" ~ ") + date_utils::formatMoney(_newValue) + QStringLiteral(")");
}

QString AssetDiffPresenterImpl::billFlagText(int flags) {
    const S& s = S::current();
    // Both bits are tested first, because 3 would also match either single test.
    if ((flags & 3) == 3) return s.bill_flag_both();
    if (flags & 1) return s.bill_flag_not_count_short();
    if (flags & 2) return s.bill_flag_not_budget_short();
    return s.common_not_select();
}

void AssetDiffPresenterImpl::closeGuide() {
    _showGuide = false;
    KV::saveUserBool(QLatin1String(kShowGuideKey), false);
}

bool AssetDiffPresenterImpl::setBillFlag(bool open, int flags) {
    // Cleared before the comparison, so closing an already closed mark counts as no change
    // whatever flags come along.
    if (!open) flags = 0;
    if (open == _billFlagOpen && flags == _billFlag) return false;
    _billFlagOpen = open;
    _billFlag = flags;
    return true;
}

AssetDiffParams AssetDiffPresenterImpl::_confirmResult(const QString& remark) const {
    AssetDiffParams params;
    params.cateid = _category && _category->id ? *_category->id : -1;
    params.billflag = _billFlag;
    params.remark = remark.trimmed();
    // Without a category the remembered one is left alone, though the answer carries -1.
    if (_category && _category->id) KV::saveUserInt(assetDiffCategoryKey(_getBillType()), *_category->id);
    KV::saveUserInt(QLatin1String(kLastBillFlagKey), _billFlag);
    return params;
}
