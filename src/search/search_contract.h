#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "bean/filter/assets_filter.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/image_filter.h"
#include "bean/filter/money_filter.h"
#include "bean/filter/source_filter.h"
#include "bean/filter/tags_filter.h"
#include "bean/filter/types_filter.h"

// Every criterion of a bill search but the keyword, with the values a new
// search page starts with.
struct SearchCriteria {
    DateFilter dateFilter;                     // all time
    std::optional<MoneyFilter> moneyFilter;    // none: any amount
    TypesFilter typesFilter{false};            // {-1}: every type
    BookFilter bookFilter;                     // each book is searched in turn
    std::optional<SourceFilter> sourceFilter;  // none: any source
    std::optional<ImageFilter> imageFilter;    // none: with or without images
    std::optional<AssetsFilter> assetsFilter;  // none or empty: any asset
    std::optional<TagsFilter> tagsFilter;      // none or empty: any tags
    bool withoutAssets = false;
    bool includeSubCategories = true;
    bool sortDesc = true;
};

// What the more-filters panel hands over on Confirm, in its order.
struct MoreFilterValues {
    MoneyFilter moneyFilter;
    TypesFilter typesFilter{true};
    SourceFilter sourceFilter;
    ImageFilter imageFilter;
    std::optional<AssetsFilter> assetsFilter;
    std::optional<TagsFilter> tagsFilter;
    bool withoutAssets = false;
    bool includeSubCategories = true;
};

// The view of the search page.
class SearchView {
public:
    virtual ~SearchView() = default;
    // The keyword box's text as it stands now (not trimmed).
    virtual QString keywordText() const = 0;
    // The newest search, run for `keyword`, found these bills; the
    // presenter's result list holds them already.
    virtual void onGetListFromLocal(const QString& keyword, const QList<std::shared_ptr<Bill>>& bills) = 0;
    // The newest search, run for `keyword`, failed (the database could not
    // be read): the presenter's result list is empty, and the page says the
    // search failed rather than that nothing was found.
    virtual void onSearchFailed(const QString& keyword) = 0;
    // Loading, the criteria or the result changed: the page redraws its bar,
    // spinner and list.
    virtual void onSearchStateChanged() = 0;
};

// The presenter of the search page.
class SearchPresenter {
public:
    virtual ~SearchPresenter() = default;
    // Runs one search of the login user's bills with the twelve criteria and
    // hands the result to the view when it is still the newest search.
    virtual QCoro::Task<> searchFromLocal(QString keyword, DateFilter dateFilter,
                                          std::optional<MoneyFilter> moneyFilter, TypesFilter typesFilter,
                                          BookFilter bookFilter, std::optional<SourceFilter> sourceFilter,
                                          std::optional<ImageFilter> imageFilter,
                                          std::optional<AssetsFilter> assetsFilter,
                                          std::optional<TagsFilter> tagsFilter, bool withoutAssets,
                                          bool includeSubCategories, bool sortDesc) = 0;
};
