/*
 * Holds the choices of the more-filters panel in one MoreFilterValues and keeps the two amount
 * texts beside it, so a field can show what was typed while the filter holds the parsed number.
 * Setters change this set at once, and confirm() returns a copy of it after checking the amount
 * range. An amount field left empty sets its bound to -1.
 */
#include "search/more_filter_choice.h"

#include "generated/l10n/s.h"
#include "search/search_presenter_impl.h"
#include "utils/zt_money_formatter.h"

const QList<int>& MoreFilterChoice::typeChoices() {
    static const QList<int> types = {TypesFilter::kAllTypes, Bill::kTypeSpend,    Bill::kTypeIncome,
                                     Bill::kTypeTransfer,    Bill::kTypeCreditRepay, Bill::kTypeBaoxiao,
                                     Bill::kTypeBaoxiaoed,   Bill::kTypeRefund,   SearchPresenterImpl::kLoanDebtType};
    return types;
}

const QList<int>& MoreFilterChoice::imageChoices() {
    static const QList<int> values = {ImageFilter::kAll, ImageFilter::kWithout, ImageFilter::kWith};
    return values;
}

const QList<int>& MoreFilterChoice::sourceChoices() {
    static const QList<int> values = {SourceFilter::kAll, SourceFilter::kByHand, SourceFilter::kImport,
                                      SourceFilter::kRepeatTask, SourceFilter::kInstallment};
    return values;
}

// The two values that are not single bill types are answered first, since kLoanDebtType stands for
// a group of types; everything else goes to Bill::getBillTitle.
QString MoreFilterChoice::typeLabel(int type) {
    if (type == TypesFilter::kAllTypes) return S::current().all();
    if (type == SearchPresenterImpl::kLoanDebtType) return S::current().zhaiwu_loan_debt();
    return Bill::getBillTitle(type, nullptr, -1, false);
}

void MoreFilterChoice::setMinText(const QString& text) {
    _minText = text;
    _values.moneyFilter.min = text.trimmed().isEmpty() ? -1 : ZTMoneyFormatter::string2Double(text);
}

void MoreFilterChoice::setMaxText(const QString& text) {
    _maxText = text;
    _values.moneyFilter.max = text.trimmed().isEmpty() ? -1 : ZTMoneyFormatter::string2Double(text);
}

// The bounds are tested differently: a minimum of 0 counts as set, a maximum of 0 does not. Typing
// 0 as the minimum shows the icon, typing 0 as the maximum alone leaves it hidden.
bool MoreFilterChoice::showMoneyClear() const {
    return _values.moneyFilter.min >= 0 || _values.moneyFilter.max > 0;
}

void MoreFilterChoice::clearMoney() {
    _values.moneyFilter.clear();
    _minText.clear();
    _maxText.clear();
}

void MoreFilterChoice::chooseImage(int value) {
    // Starts from a fresh filter so that nothing but the new value carries over from the previous
    // choice.
    _values.imageFilter = ImageFilter();
    _values.imageFilter.value = value;
}

void MoreFilterChoice::chooseSource(int value) {
    _values.sourceFilter = SourceFilter();
    _values.sourceFilter.source = value;
}

void MoreFilterChoice::setTags(const QList<Tag>& tags) {
    if (!_values.tagsFilter) _values.tagsFilter = TagsFilter();
    _values.tagsFilter->addAll(tags);
}

QList<Tag> MoreFilterChoice::tags() const { return _values.tagsFilter ? _values.tagsFilter->tags : QList<Tag>(); }

void MoreFilterChoice::setAssets(const QList<Asset>& assets) { _values.assetsFilter = AssetsFilter(std::nullopt, assets); }

QList<Asset> MoreFilterChoice::assets() const {
    return _values.assetsFilter ? _values.assetsFilter->assets : QList<Asset>();
}

QString MoreFilterChoice::assetsName() const {
    const QList<Asset> chosen = assets();
    if (chosen.isEmpty()) return QString();
    if (chosen.size() == 1) return chosen.first().name;
    return S::current().asset_title() + QStringLiteral("(%1)").arg(chosen.size());
}

void MoreFilterChoice::reset() {
    clearMoney();
    _values.typesFilter = TypesFilter(true);
    chooseSource(SourceFilter::kAll);
    chooseImage(ImageFilter::kAll);
    _values.withoutAssets = false;
    _values.includeSubCategories = true;
}

MoreFilterValues MoreFilterChoice::confirm() {
    const MoneyFilter& money = _values.moneyFilter;
    // Uses the same tests for a set bound as showMoneyClear(): 50 to 20 clears both, while 50 with
    // a maximum of 0 or -1 stays. It must run before the copy is made, or the search would get the
    // inverted range.
    if (money.min >= 0 && money.max > 0 && money.min > money.max) clearMoney();
    return _values;
}
