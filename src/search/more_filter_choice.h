#pragma once

#include <QList>
#include <QString>

#include "bean/asset.h"
#include "bean/tag.h"
#include "search/search_contract.h"

// The working set of the more-filters panel: what its chips, fields and
// switches choose, Reset, and what Confirm hands over. The set outlives the
// panel's closing; only Confirm hands it to the search.
class MoreFilterChoice {
public:
    // The bill-type chips, in their order (679 is "Loan Debt").
    static const QList<int>& typeChoices();
    static const QList<int>& imageChoices();
    static const QList<int>& sourceChoices();
    static QString typeLabel(int type);

    const MoneyFilter& moneyFilter() const { return _values.moneyFilter; }
    const TypesFilter& typesFilter() const { return _values.typesFilter; }
    const MoreFilterValues& values() const { return _values; }
    const QString& minText() const { return _minText; }
    const QString& maxText() const { return _maxText; }

    // A field's text changed: empty (after trimming) unsets its bound, any
    // other text is read as an amount (not a number: 0).
    void setMinText(const QString& text);
    void setMaxText(const QString& text);
    // The clear icon of the amount row shows while a bound is set.
    bool showMoneyClear() const;
    void clearMoney();

    bool typeSelected(int type) const { return _values.typesFilter.contains(type); }
    void chooseType(int type) { _values.typesFilter.add(type); }
    bool imageSelected(int value) const { return _values.imageFilter.value == value; }
    void chooseImage(int value);
    bool sourceSelected(int value) const { return _values.sourceFilter.source == value; }
    void chooseSource(int value);
    bool withoutAssets() const { return _values.withoutAssets; }
    void toggleWithoutAssets() { _values.withoutAssets = !_values.withoutAssets; }
    bool includeSubCategories() const { return _values.includeSubCategories; }
    void toggleIncludeSubCategories() { _values.includeSubCategories = !_values.includeSubCategories; }

    // The tag row's new list: the tags filter becomes exactly it.
    void setTags(const QList<Tag>& tags);
    QList<Tag> tags() const;
    // The asset chooser confirmed these (none: every asset).
    void setAssets(const QList<Asset>& assets);
    QList<Asset> assets() const;
    // The assets row's text: empty, the one asset's name, or "Assets(n)".
    QString assetsName() const;

    // Amount, type, images, source and the two switches to their defaults;
    // assets and tags stay.
    void reset();
    // A minimum above a set maximum is dropped (both fields emptied); then
    // the eight values.
    MoreFilterValues confirm();

private:
    MoreFilterValues _values;
    QString _minText;
    QString _maxText;
};
