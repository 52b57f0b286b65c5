/*
 * Finds a user's bills by keyword and filters, in SQL first and then again on the loaded bills.
 * The filter objects are flattened into one query, which is run for each chosen book. For each run
 * the keyword is resolved into category ids, an amount and tag ids, which both narrow the SQL and
 * form the predicate that decides. Asset and tag filters are checked on the loaded bills alone.
 * SQL text and arguments grow side by side, so each placeholder must be added in the same order as
 * its value.
 */
#include "database/bill_dao.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include "bean/filter/assets_filter.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/image_filter.h"
#include "bean/filter/money_filter.h"
#include "bean/filter/source_filter.h"
#include "bean/filter/tags_filter.h"
#include "bean/filter/types_filter.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_statement.h"
#include "database/bill_dao_internal.h"
#include "utils/login_session.h"
#include "utils/zt_money_formatter.h"

namespace {

using bill_dao_detail::billHasAnyTag;
using bill_dao_detail::kBillQueryLocalBook;

// Expects text whose wildcards are already escaped; the two percent signs added here must stay
// outside that escaping to work as wildcards.
QString likePattern(const QString& escaped) { return QStringLiteral("%") + escaped + QStringLiteral("%"); }

// A bill matches a keyword by category, amount (its own or its currency's
// source amount), tag, or by its remark containing the keyword in any case.
BillDao::BillPredicate keywordPredicateOf(const BillKeywordMatch& match) {
    // The match is captured by copy, so the predicate stays valid after the match it was made from
    // is gone.
    return [categoryIds = match.categoryIds, amount = match.amount, tagIds = match.tagIds,
            trimmed = match.keyword](const Bill& bill) {
        if (bill.cateid && categoryIds.contains(*bill.cateid)) return true;
        // An amount of zero or below means the keyword did not read as a number, so a text keyword
        // never matches a bill through its money.
        if (amount > 0) {
            if (bill.money == amount) return true;
            if (bill.extra && bill.extra->curr && bill.extra->curr->srcValue == amount) return true;
        }
        if (tagIds && !tagIds->isEmpty() && billHasAnyTag(bill, *tagIds)) return true;
        // A missing remark is compared as empty text, which cannot contain the keyword because
        // blank keywords never get this far.
        return bill.remark.value_or(QString()).contains(trimmed, Qt::CaseInsensitive);
    };
}

// The search index's query of the bills whose remark contains the keyword
// in any case: the phrase of the keyword's trigrams, which the index folds
// as it folds the remarks (one letter for one, in every script, as the
// program compares them). None for a keyword shorter than a trigram, or a
// file without the index: the remarks are read then.
std::optional<QString> searchIndexPhrase(SqliteConnection& db, const QString& keyword) {
    // Length is counted in code points rather than UTF-16 units, so a character stored as a
    // surrogate pair counts once, as it does in a trigram. Two such characters are four units but
    // still too short for the index.
    if (keyword.toUcs4().size() < 3 || keyword.contains(QChar::Null) || !DBProvider::hasSearchIndex(db)) return std::nullopt;
    // Inside quotes the index reads the keyword as plain text and not as query operators. A quote
    // in the keyword is doubled so that it does not end the phrase: a"bc becomes "a""bc".
    return QLatin1Char('"') + QString(keyword).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The condition of a remark that contains the keyword in any case.
QString remarkContainsSql(SqliteConnection& db, const QString& keyword, SqlArgs& args) {
    if (const std::optional<QString> phrase = searchIndexPhrase(db, keyword)) {
        args << *phrase;
        return QStringLiteral("id IN (SELECT rowid FROM bill_search WHERE bill_search MATCH ?)");
    }
    // The raw keyword is bound, without wildcards or escaping, since the function looks for plain
    // containment.
    args << keyword;
    return QStringLiteral("zt_contains(remark, ?)");
}

// Whether only a remark can match the keyword (no category, amount or tag
// does).
bool onlyRemarksMatch(const BillKeywordMatch& match) {
    return match.categoryIds.isEmpty() && match.amount <= 0 && (!match.tagIds || match.tagIds->isEmpty());
}

// " AND (...)": a condition every bill the keyword predicate accepts
// passes, so that only those rows (and few others) are read; the predicate
// still decides. Category and amount matches are exact; bills with currency
// data or tags are passed on when the amount or the tags could match.
QString keywordPrefilterSql(SqliteConnection& db, const BillKeywordMatch& match, SqlArgs& args) {
    // Each term appends its arguments as it is added. For categories 3 and 7 and the amount 45.3,
    // the terms are cateid IN (?,?), money=?, extra LIKE ? and the remark condition, with the
    // arguments in that order.
    QStringList terms;
    if (!match.categoryIds.isEmpty()) {
        QStringList marks;
        for (const qint64 id : match.categoryIds) {
            marks << QStringLiteral("?");
            args << id;
        }
        terms << QStringLiteral("cateid IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (match.amount > 0) {
        // The source amount sits inside the extra JSON, so SQL only checks that currency data is
        // there; the predicate compares the value itself.
        terms << QStringLiteral("money=?") << QStringLiteral("extra LIKE ?");
        args << match.amount << QStringLiteral("%\"curr\"%");
    }
    if (match.tagIds && !match.tagIds->isEmpty()) {
        terms << QStringLiteral("extra LIKE ?");
        args << QStringLiteral("%\"tags\"%");
    }
    // Added whatever else matched, so the list of terms is never empty and the parentheses below
    // always hold a condition.
    terms << remarkContainsSql(db, match.keyword, args);
    // The parentheses are needed because AND binds tighter than OR: without them a bill of another
    // book could pass on one term alone.
    return QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

}  // namespace

BillSearchQuery BillDao::buildSearchQuery(const BillSearchFilters& filters) {
    BillSearchQuery query;
    query.keyword = filters.keyword;
    // A filter that is absent, here and below, leaves the query's own default in place, which the
    // search reads as no restriction.
    if (filters.dateFilter && !filters.dateFilter->isAll()) {
        query.allTime = false;
        query.start = filters.dateFilter->getStartDayInSec();
        query.end = filters.dateFilter->getEndDayInSec();
    }
    // A types filter with nothing chosen restricts nothing, like one that
    // chose every type.
    if (filters.typesFilter && !filters.typesFilter->isAll() && !filters.typesFilter->types.isEmpty()) {
        query.types = filters.typesFilter->types;
    }
    if (filters.sourceFilter) query.source = filters.sourceFilter->source;
    if (filters.moneyFilter) {
        query.moneyMin = filters.moneyFilter->min;
        query.moneyMax = filters.moneyFilter->max;
    }
    if (filters.imageFilter) query.image = filters.imageFilter->value;
    if (filters.assetsFilter) query.assetIds = filters.assetsFilter->ids();
    if (filters.tagsFilter) query.tagIds = filters.tagsFilter->getTagIds();
    query.noAssetOnly = filters.noAssetOnly;
    query.includeSubCategories = filters.includeSubCategories;
    query.desc = filters.desc;
    return query;
}

BillDao::List BillDao::search(const QString& userId, const BookFilter& bookFilter,
                              const BillSearchFilters& filters) const {
    const BillSearchQuery query = buildSearchQuery(filters);
    List result;
    // Each book is searched and sorted by itself, and the results are joined in the order of the
    // book ids; there is no sorting across books.
    for (const qint64 bookId : bookFilter.ids()) result.append(_searchInner(userId, bookId, query));
    return result;
}

BillDao::List BillDao::_searchInner(const QString& userId, qint64 bookId, const BillSearchQuery& query) const {
    const std::optional<BillKeywordMatch> match =
        _matchKeyword(userId, bookId, query.keyword, query.includeSubCategories);
    // When only remarks can match, the bills are the few the search index
    // finds, each looked up by its id; the index is read first, as the
    // planner would otherwise walk the book's bills checking each id.
    const std::optional<QString> phrase =
        match && onlyRemarksMatch(*match) ? searchIndexPhrase(database(), match->keyword) : std::nullopt;
    QString sql;
    SqlArgs args;
    if (phrase) {
        sql = QStringLiteral("SELECT user_bill.* FROM bill_search CROSS JOIN user_bill ON user_bill.id=bill_search.rowid "
                             "WHERE bill_search MATCH ? AND ");
        // The phrase has to be the first argument, as its placeholder stands before those of the
        // book and of every filter below.
        args = {*phrase};
    } else {
        sql = QStringLiteral("SELECT * from user_bill WHERE ");
    }
    if (bookId == kBillQueryLocalBook) {
        sql += QStringLiteral("userid=? AND bookid=?");
        args << LoginSession::current().loginUserId() << kBillQueryLocalBook;
    } else {
        sql += QStringLiteral("bookid=?");
        args << bookId;
    }
    if (!query.allTime) {
        sql += QStringLiteral(" AND time>=? AND time<=? ");
        args << query.start << query.end;
    }
    if (query.types && !query.types->isEmpty() && !query.types->contains(TypesFilter::kAllTypes)) {
        QStringList parts;
        for (const int type : *query.types) {
            parts << QStringLiteral(" type=? ");
            args << type;
        }
        // The types are alternatives, so they are bracketed to stay one condition among the ANDs.
        sql += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // The source is not always compared as it stands: 120 also takes platform 1, while 1 takes
    // every positive platform except 1, 120 and 121. With -1 nothing is restricted, and other
    // values must equal the platform.
    if (query.source == 120) {
        sql += QStringLiteral(" AND (platform=? OR platform=?)");
        args << 120 << 1;
    } else if (query.source == 1) {
        sql += QStringLiteral(" AND (platform>? AND platform!=? AND platform!=? AND platform!=?)");
        args << 0 << 120 << 1 << 121;
    } else if (query.source != -1) {
        sql += QStringLiteral(" AND platform=? ");
        args << query.source;
    }
    const double low = query.moneyMin;
    const double high = query.moneyMax;
    // A negative bound is an open one. Bounds 10 and -1 give money>=10, -1 and 50 give money<=50,
    // and 10 and 50 give both. A pair such as 50 and 10 fits no branch and adds no condition.
    if (low >= 0 && high < 0) {
        sql += QStringLiteral(" AND money>=? ");
        args << low;
    } else if (low < 0 && high > 0) {
        sql += QStringLiteral(" AND money<=? ");
        args << high;
    } else if (low >= 0 && high >= low) {
        sql += QStringLiteral(" AND money>=? AND money<=? ");
        args << low << high;
    }
    // A bill without images may hold NULL or an empty JSON list, so both forms are tested on
    // either side. Values other than 0 and 1 add nothing.
    if (query.image == 1) {
        sql += QStringLiteral(" AND images IS NOT NULL AND images!=? ");
        args << QStringLiteral("[]");
    } else if (query.image == 0) {
        sql += QStringLiteral(" AND (images IS NULL OR images==?) ");
        args << QStringLiteral("[]");
    }
    // A deleted bill can remain as a row until its deletion is pushed, so it has to be excluded
    // here.
    sql += QStringLiteral(" AND status!=?");
    args << Bill::kStatusDeleted;
    if (query.noAssetOnly) {
        // An asset can be named in any of three columns, and a bill counts as having none only
        // when all three are zero or below.
        sql += QStringLiteral(" AND assetid<=? and fromid<=? and targetid<=? ");
        args << 0 << 0 << 0;
    }
    // With a phrase the index has already narrowed the rows to matching remarks, so the prefilter
    // would only repeat that work.
    if (match && !phrase) sql += keywordPrefilterSql(database(), *match, args);
    sql += QStringLiteral(" ORDER BY ") + buildOrderCols(!query.desc) + QLatin1Char(';');

    SqliteStatement statement(database(), sql);
    statement.bindAll(args);

    const std::optional<BillPredicate> keywordFilter =
        match ? std::optional<BillPredicate>(keywordPredicateOf(*match)) : std::nullopt;
    const bool emptyKeyword = !match;
    QSet<qint64> assetIds;
    if (query.assetIds) assetIds = QSet<qint64>(query.assetIds->begin(), query.assetIds->end());
    QSet<QString> tagIds;
    if (query.tagIds) tagIds = QSet<QString>(query.tagIds->begin(), query.tagIds->end());

    ListOptions options;
    // Runs on each loaded bill. An empty asset or tag set restricts nothing; otherwise one hit is
    // enough, and an asset may be hit through any of the bill's three asset fields. The keyword is
    // tested last and must hold together with the others.
    options.filter = [assetIds, tagIds, emptyKeyword, keywordFilter](const Bill& bill) {
        if (!assetIds.isEmpty() && !assetIds.contains(bill.assetid) && !assetIds.contains(bill.fromid) &&
            !assetIds.contains(bill.targetid)) {
            return false;
        }
        if (!tagIds.isEmpty() && !billHasAnyTag(bill, tagIds)) return false;
        if (emptyKeyword) return true;
        return keywordFilter && (*keywordFilter)(bill);
    };
    return _listFromStatement(statement, true, options);
}

std::optional<BillKeywordMatch> BillDao::_matchKeyword(const QString& userId, qint64 bookId,
                                                       const std::optional<QString>& keyword, bool includeSub) const {
    BillKeywordMatch match;
    match.keyword = keyword.value_or(QString()).trimmed();
    const QString escaped = escapeKeyword(match.keyword);
    // A keyword that is missing or only spaces gives no match object, which callers take as no
    // keyword restriction rather than as nothing found.
    if (escaped.isEmpty()) return std::nullopt;
    // Categories get the plain keyword because they are compared by containment; the tag lookup
    // below uses LIKE and so needs the escaped one.
    match.categoryIds = _searchCategoryIds(userId, bookId, match.keyword, includeSub);
    // Read with either mark: "45.30" and "45,30" find the same bills.
    match.amount = ZTMoneyFormatter::readKeywordAmount(match.keyword).value_or(-1);
    // With tags disabled the ids stay unset, and both the predicate and the prefilter then skip
    // tags.
    if (UserApiConfigs::isTagEnabled()) match.tagIds = _searchTags(userId, escaped);
    return match;
}

std::optional<BillDao::BillPredicate> BillDao::_buildSearchDBFilter(const QString& userId, qint64 bookId,
                                                                     const std::optional<QString>& keyword,
                                                                     bool includeSub) const {
    const std::optional<BillKeywordMatch> match = _matchKeyword(userId, bookId, keyword, includeSub);
    return match ? std::optional<BillPredicate>(keywordPredicateOf(*match)) : std::nullopt;
}

QSet<qint64> BillDao::_searchCategoryIds(const QString& userId, qint64 bookId, const QString& keyword,
                                         bool includeSub) const {
    QString sql = QStringLiteral("SELECT id, parentid, level, type FROM category WHERE ");
    SqlArgs args;
    if (bookId == kBillQueryLocalBook) {
        sql += QStringLiteral("userid=? AND bookid=? AND ");
        args = {userId, kBillQueryLocalBook};
    } else {
        sql += QStringLiteral("bookid=? AND ");
        args = {bookId};
    }
    // Names are compared as remarks are: in any case, beyond ASCII too.
    sql += QStringLiteral("zt_contains(name, ?)");
    args << keyword;

    QSet<qint64> ids;
    QList<qint64> parents;
    {
        SqliteStatement statement(database(), sql);
        statement.bindAll(args);
        while (statement.step()) {
            if (statement.columnIsNull(0)) continue;
            const qint64 id = statement.columnInt64(0);
            const qint64 parentId = statement.columnIsNull(1) ? 0 : statement.columnInt64(1);
            const qint64 level = statement.columnIsNull(2) ? 0 : statement.columnInt64(2);
            // Only a top category, level 1 with parent -1, brings in its children. A NULL parent
            // was read as 0 and so does not qualify.
            if (includeSub && level == 1 && parentId == -1) parents.append(id);
            ids.insert(id);
        }
    }
    // Children are added whatever their own names are: if category 5 matches and has children 8
    // and 9, the result holds 5, 8 and 9. A child that also matched by name is kept once, as the
    // ids form a set.
    for (const qint64 parent : parents) {
        SqliteStatement children(database(), QStringLiteral("SELECT id FROM category WHERE parentid=? AND level=?"));
        children.bindAll({parent, 2});
        while (children.step()) {
            if (!children.columnIsNull(0)) ids.insert(children.columnInt64(0));
        }
    }
    return ids;
}

std::optional<QSet<QString>> BillDao::_searchTags(const QString& userId, const QString& escapedKeyword) const {
    if (escapedKeyword.isEmpty()) return std::nullopt;
    SqliteStatement statement(database(),
                              QStringLiteral("SELECT id FROM bill_tags8 WHERE userid=? AND name LIKE ?") + escapeValue());
    // The user id and the pattern follow the order of the placeholders. When no tag name matches,
    // the result is an empty set, which the keyword predicate treats like an unset one.
    statement.bindAll({userId, likePattern(escapedKeyword)});
    QSet<QString> ids;
    while (statement.step()) {
        if (!statement.columnIsNull(0)) ids.insert(statement.columnText(0));
    }
    return ids;
}
