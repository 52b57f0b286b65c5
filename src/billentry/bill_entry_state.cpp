/*
 * Remembers the asset and category chosen in a bill form, each under a derived key. Changes are
 * made on a copy of the map, which is then handed to update, so the published map is not edited in
 * place.
 */
#include "billentry/bill_entry_state.h"

#include "bean/bill.h"

int ChooseAssetNotifier::keyOf(int billType) {
    if (billType == Bill::kTypeBaoxiao) return Bill::kTypeSpend;
    if (billType == Bill::kTypeCreditRepay) return Bill::kTypeTransfer;
    return billType;
}

// A type never chosen and one set to no asset both read as none.
std::optional<Asset> ChooseAssetNotifier::get(int billType) const { return value().value(keyOf(billType)); }

void ChooseAssetNotifier::change(int billType, const std::optional<Asset>& asset) {
    QMap<int, std::optional<Asset>> next = value();
    next.insert(keyOf(billType), asset);
    update(std::move(next), true);
}

QString ChooseCategoryNotifier::_key(qint64 bookId, int type) { return QStringLiteral("%1_%2").arg(bookId).arg(type); }

std::optional<Category> ChooseCategoryNotifier::get(qint64 bookId, int type) const {
    const auto it = value().constFind(_key(bookId, type));
    if (it == value().constEnd()) return std::nullopt;
    return *it;
}

bool ChooseCategoryNotifier::select(const std::optional<Category>& category) {
    if (!category) return false;
    // A category without a book id is filed under book -1, so get finds it only with that id.
    const QString key = _key(category->bookId.value_or(-1), category->type);
    const auto it = value().constFind(key);
    if (it != value().constEnd() && it->id == category->id) return false;
    QHash<QString, Category> next = value();
    next.insert(key, *category);
    update(std::move(next), true);
    return true;
}
