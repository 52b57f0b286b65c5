// The pickers' logic: the choose-asset filters and loads, the asset types
// under their titles, and the bank sheet's lists and search by kind.
#include <gtest/gtest.h>

#include "asset/asset_pickers_presenter_impl.h"
#include "asset/choose_asset_presenter_impl.h"
#include "asset/asset_list_presenter_impl.h"
#include "account/account_manager.h"
#include "book/book_type_list_source.h"
#include "database/book_type_dao.h"
#include "utils/device_utils.h"
#include "core/kv/expire_records.h"
#include "currency/currency_test_support.h"
#include "database/asset_dao.h"
#include "database/bank_dao.h"

namespace {

// The name is "P" plus the id, so pickAsset(3, 2) reads as "P3" in the expected lists. The
// sub-type is derived as type * 10 + 1, which gives 21 for type 2; a debt takes its own constant
// instead. The sort value equals the id, which gives assets of one type a definite order.
Asset pickAsset(qint64 id, int type, int status = 0) {
    Asset a(currencytest::kCurrencyTestUser);
    a.assetId = id;
    a.name = QStringLiteral("P%1").arg(id);
    a.type = type;
    a.stype = type == Asset::kTypeDebtLoan ? Asset::kSTypeDebt : type * 10 + 1;
    a.status = status;
    a.sort = int(id);
    return a;
}

// Turns each entry into one word so that a whole list compares at once. Both flags are looked at
// before the asset is dereferenced, so an entry with neither flag set has to carry an asset.
QStringList pickEntries(const QList<ChooseAssetItem>& items) {
    QStringList out;
    for (const ChooseAssetItem& item : items)
        out << (item.isEmpty ? QStringLiteral("empty") : item.isNone ? QStringLiteral("none") : item.asset->name);
    return out;
}

class AssetPickersTest : public currencytest::CurrencyServerTest {};

TEST_F(AssetPickersTest, ChooseAssetFilters) {
    // Two assets of type 2, one shown and one hidden asset of type 1, and one of type 6. Each case
    // below starts from this mix or from an empty list.
    const QList<Asset> all = {pickAsset(1, 1), pickAsset(2, 2), pickAsset(3, 2), pickAsset(4, 1, Asset::kStatusHidden),
                              pickAsset(5, 6)};
    struct Case {
        const char* name;
        ChooseAssetOptions options;
        QList<Asset> list;
        QStringList entries;
    };
    // Options left out of the braces keep their defaults. With ids 1, 2 and 3 excluded, P4 falls
    // out as hidden and P5 by its type, so nothing but the "none" entry remains, and no "empty"
    // entry is added beside it.
    const Case cases[] = {
        {"no asset at all", {}, {}, {"empty"}},
        {"shown assets, cards first, no type 6", {}, all, {"P2", "P3", "P1"}},
        {"no account first", {.canChooseNull = true}, all, {"none", "P2", "P3", "P1"}},
        {"everything excluded but no account", {.canChooseNull = true, .excludeIds = {1, 2, 3}}, all, {"none"}},
        {"other credit cards", {.assetType = 2, .excludeIds = {2}}, all, {"P3"}},
        {"any status: hidden after the shown", {.assetStatus = -1}, all, {"P2", "P3", "P1", "P4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter gets its list directly, so these cases depend on the options alone and not on
        // stored rows.
        EXPECT_EQ(pickEntries(ChooseAssetPresenterImpl(c.options)._filterList(c.list)), c.entries);
    }
}

TEST_F(AssetPickersTest, ChooseAssetLoadsFromTheServerWhenShortOrStale) {
    ChooseAssetPresenterImpl presenter({});
    // One shown asset, one debt and one hidden asset are stored on the device. The local list may
    // show just the first of them.
    AssetDao().update(pickAsset(1, 1));
    AssetDao().update(pickAsset(9, Asset::kTypeDebtLoan));
    AssetDao().update(pickAsset(4, 1, Asset::kStatusHidden));
    const QList<ChooseAssetItem> local = presenter.loadFromDB();
    EXPECT_EQ(pickEntries(local), QStringList{"P1"});  // debts never
    EXPECT_TRUE(presenter.needRefresh(local));  // one entry
    // The optional separates a failed load from a good one with no rows: the load must have a
    // value, and the list inside it may be empty.
    const std::optional<QList<ChooseAssetItem>> remote = QCoro::waitFor(presenter.loadFromAPI());
    ASSERT_TRUE(remote);
    EXPECT_TRUE(remote->isEmpty());  // only the hidden asset is left, and this sheet lists shown ones
    // The server's empty list replaced the shown assets; the hidden one stays.
    EXPECT_EQ(AssetDao().findById(1), nullptr);
    EXPECT_NE(AssetDao().findById(4), nullptr);
    // A successful load also records its time under the asset list's own key, so the sheet and
    // that list share one refresh time.
    EXPECT_FALSE(functions::isExpired(QLatin1String(AssetListState::kRefreshKey), AssetListState::kRefreshLifetimeMs));
    // Two entries are enough for the length rule, so from here the recorded time alone decides.
    const QList<ChooseAssetItem> two = {ChooseAssetItem{pickAsset(1, 1)}, ChooseAssetItem{pickAsset(2, 1)}};
    EXPECT_FALSE(presenter.needRefresh(two));
    // One millisecond past the lifetime makes the same two entries stale.
    setNow(currencytest::kCurrencyTestNow + AssetListState::kRefreshLifetimeMs + 1);
    EXPECT_TRUE(presenter.needRefresh(two));

    // This has to be asked before the switches below, because they store the mode. Switching from
    // no mode gives the grid, switching from the grid gives the list, and the list is what stays
    // saved.
    EXPECT_FALSE(ChooseAssetPresenterImpl::savedMode());
    EXPECT_EQ(ChooseAssetPresenterImpl::switchMode(std::nullopt), ChooseAssetPresenterImpl::kModeGrid);
    EXPECT_EQ(ChooseAssetPresenterImpl::switchMode(ChooseAssetPresenterImpl::kModeGrid), ChooseAssetPresenterImpl::kModeList);
    EXPECT_EQ(ChooseAssetPresenterImpl::savedMode(), ChooseAssetPresenterImpl::kModeList);
}

TEST_F(AssetPickersTest, AssetTypesUnderTheirTitles) {
    // Builds one line of the flat list: a name alone is a title, a type alone is a row under the
    // last title. The "orphan" line has both and stands before the first title.
    auto wrapper = [](std::optional<QString> name, std::optional<int> type) {
        AssetTypeWrapper w;
        w.name = std::move(name);
        if (type) {
            AssetType t;
            t.type = *type;
            t.stype = *type * 10 + 1;
            t.name = QStringLiteral("T%1").arg(*type);
            w.type = t;
        }
        return w;
    };
    // A title opens a group and the types after it join that group until the next title. Cash gets
    // type 1, Credit gets types 2 and 3, and the orphan joins neither. The installment row comes
    // in front, which makes three groups.
    const QList<AssetTypeGroup> groups = AssetTypePresenterImpl::_filterData(
        {wrapper(QStringLiteral("orphan"), 9), wrapper(QStringLiteral("Cash"), std::nullopt), wrapper({}, 1),
         wrapper(QStringLiteral("Credit"), std::nullopt), wrapper({}, 2), wrapper({}, 3)});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_TRUE(groups[0].isInstallmentRow());
    EXPECT_EQ(groups[1].name, "Cash");
    EXPECT_EQ(groups[1].types.size(), 1);
    EXPECT_EQ(groups[2].types.size(), 2);
    // A load is wanted before the first one has run. The same question with the loaded groups is
    // answered with no further down.
    EXPECT_TRUE(AssetTypePresenterImpl::needRefresh({AssetTypeGroup{}}));
    const auto remote = QCoro::waitFor(AssetTypePresenterImpl::loadFromAPI());
    ASSERT_TRUE(remote);
    EXPECT_GT(remote->size(), 2);
    // Reading the stored rows back must rebuild as many groups as the load returned.
    EXPECT_EQ(AssetTypePresenterImpl::loadFromDB().size(), remote->size());
    EXPECT_FALSE(AssetTypePresenterImpl::needRefresh(*remote));
    // The sub-type alone decides here, since no other field is set. The kind it yields, "coin", is
    // the one the bank sheet in the next test is opened with.
    AssetType coin;
    coin.stype = 46;
    EXPECT_TRUE(AssetTypePresenterImpl::needsBank(coin));
    EXPECT_EQ(AssetTypePresenterImpl::bankKindOf(coin), "coin");
}

TEST_F(AssetPickersTest, BankListAndSearchKeepToTheSheetsKind) {
    // The kind travels in the JSON field "type". An empty kind marks the banks that the sheet
    // without a kind lists.
    auto bank = [](const char* name, const char* kind) {
        return std::make_shared<Bank>(Bank::fromJson({{"name", name}, {"type", kind}}));
    };
    BankDao().saveAll({bank("North Bank", ""), bank("North Coin", "coin"), bank("South Bank", "")}, true);
    ChooseBankPresenterImpl coins(QStringLiteral("coin"));
    EXPECT_EQ(coins.loadFromDB().size(), 1);
    EXPECT_TRUE(coins.needRefresh(coins.fullList()));  // no record yet
    QStringList found;
    // "North" matches two of the stored names, but North Bank has no kind, so the coin sheet finds
    // just North Coin. An empty search text gives the sheet's whole list back, which is one row.
    for (const Bank& b : coins.search(QStringLiteral("North"))) found << b.name;
    EXPECT_EQ(found, QStringList{"North Coin"});
    EXPECT_EQ(coins.search(QString()).size(), 1);

    // The braces matter: with round brackets this line would declare a function instead of a
    // presenter.
    ChooseBankPresenterImpl banks{QString()};
    EXPECT_TRUE(banks.needRefresh({}));
    const auto remote = QCoro::waitFor(banks.loadFromAPI());
    ASSERT_TRUE(remote);
    EXPECT_FALSE(remote->isEmpty());
    for (const Bank& b : *remote) EXPECT_TRUE(b.type.isEmpty());
    EXPECT_FALSE(banks.needRefresh(*remote));
    EXPECT_EQ(BankDao().search(QStringLiteral("North")).size(), 0);  // the table was replaced
    // When the request fails, the load returns no value and the list from the load before it stays
    // in place.
    failPath("asset/banklist");
    EXPECT_FALSE(QCoro::waitFor(banks.loadFromAPI()));
    EXPECT_EQ(banks.fullList().size(), remote->size());
}

}  // namespace

namespace {

TEST_F(AssetPickersTest, GridBlocksFollowTheTypesAndTheWindowSetsTheColumns) {
    // With no asset and both flags false this makes the entry that holds nothing, which the last
    // case needs.
    const auto entry = [](std::optional<Asset> asset, bool empty = false, bool none = false) {
        return ChooseAssetItem{std::move(asset), empty, none};
    };
    // A block holds positions in the item list and not assets, so "none:0" and "1,2" mean that
    // item 0 stands alone and items 1 and 2 share a block.
    const auto blocksOf = [](const QList<ChooseAssetItemGrid>& blocks) {
        QStringList out;
        for (const ChooseAssetItemGrid& block : blocks) {
            QStringList entries;
            for (int i : block.entries) entries << QString::number(i);
            out << (block.isEmpty ? QStringLiteral("empty:") : block.isNone ? QStringLiteral("none:") : QString()) +
                       entries.join(QLatin1Char(','));
        }
        return out;
    };
    struct Case {
        const char* name;
        QList<ChooseAssetItem> items;
        QStringList blocks;
    };
    // Neighbours are compared, the list is not sorted by type: types 1, 2, 1 give three blocks. An
    // entry with nothing is skipped without closing the block, so items 0 and 2, both of type 1,
    // stay together as "0,2".
    const Case cases[] = {
        {"no assets at all", {entry(std::nullopt, true)}, {"empty:0"}},
        {"no account first", {entry(std::nullopt, false, true), entry(pickAsset(1, 2)), entry(pickAsset(2, 2))}, {"none:0", "1,2"}},
        {"a change of type opens a block",
         {entry(pickAsset(1, 2)), entry(pickAsset(2, 1)), entry(pickAsset(3, 1)), entry(pickAsset(4, 3))},
         {"0", "1,2", "3"}},
        {"a type met again opens a new block", {entry(pickAsset(1, 1)), entry(pickAsset(2, 2)), entry(pickAsset(3, 1))},
         {"0", "1", "2"}},
        {"an entry with nothing is left out", {entry(pickAsset(1, 1)), entry(std::nullopt), entry(pickAsset(2, 1))}, {"0,2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocksOf(ChooseAssetPresenterImpl::toGridBlocks(c.items)), c.blocks);
    }
    // The width alone does not set the count: 800 x 800 gives eight columns, while the wider but
    // lower 1200 x 700 gives five.
    EXPECT_EQ(ChooseAssetPresenterImpl::gridColumns(QSizeF(375, 800)), 4);
    EXPECT_EQ(ChooseAssetPresenterImpl::gridColumns(QSizeF(800, 800)), 8);
    EXPECT_EQ(ChooseAssetPresenterImpl::gridColumns(QSizeF(1200, 700)), 5);
}

}  // namespace

namespace {

// The server names its asset types, banks and book types in the language
// of the request: a list cached in one interface language is asked for
// again in another, also after logging out, switching the language there
// and logging in again (the cached rows are the device's).
TEST_F(AssetPickersTest, ServerListsCachedInOneLanguageAreAskedForAgainInAnother) {
    // The names that are expected first in each list for a language. They are UTF-8 literals, so
    // the comparisons go through fromUtf8.
    const struct Language {
        AppLocale locale;
        const char* assetGroup;
        const char* bank;
        const char* bookType;
    } english{AppLocale(QStringLiteral("en")), "Cash and bank", "Industrial and Commercial Bank of China", "Daily"},
        chinese{AppLocale(QStringLiteral("zh"), QStringLiteral("CN")), "资金账户", "中国工商银行", "日常"};
    // The locale source is shared by the whole process. The destructor takes it back however the
    // test ends, so later tests do not run in this test's language.
    const struct DeviceLocaleReset {
        ~DeviceLocaleReset() { DeviceUtils::setAppLocaleSource(nullptr); }
    } reset;
    // The lambda handed over keeps its own copy of the locale and does not refer to the caller's
    // struct.
    const auto speak = [](const Language& language) {
        const AppLocale locale = language.locale;
        DeviceUtils::setAppLocaleSource([locale] { return locale; });
    };
    ChooseBankPresenterImpl banks{QString()};
    // What each list shows after a load that was wanted, and whether a
    // load was wanted.
    const auto load = [&banks](const Language& language) {
        SCOPED_TRACE(language.assetGroup);
        const bool typesWanted = AssetTypePresenterImpl::needRefresh(AssetTypePresenterImpl::loadFromDB());
        const bool banksWanted = banks.needRefresh(banks.loadFromDB());
        const bool bookTypesWanted = BookTypeListSource::needRefresh(BookTypeListSource::loadFromDB());
        // One answer decides for all three loads below, so the lists must agree on whether they
        // are stale.
        EXPECT_EQ(typesWanted, banksWanted);
        EXPECT_EQ(typesWanted, bookTypesWanted);
        if (typesWanted) {
            // These are expectations and not assertions because the lambda returns a bool, and a
            // gtest ASSERT can stand only in a function that returns void.
            EXPECT_TRUE(QCoro::waitFor(AssetTypePresenterImpl::loadFromAPI()));
            EXPECT_TRUE(QCoro::waitFor(banks.loadFromAPI()));
            EXPECT_TRUE(QCoro::waitFor(BookTypeListSource::loadFromAPI()));
        }
        const QList<AssetTypeGroup> types = AssetTypePresenterImpl::loadFromDB();
        // Position 0 is the installment row, so the first titled group is at 1. value() gives an
        // empty item when the list is too short, so a missing list fails the comparison instead of
        // stopping the run.
        EXPECT_EQ(types.value(1).name, QString::fromUtf8(language.assetGroup));
        EXPECT_EQ(banks.loadFromDB().value(0).name, QString::fromUtf8(language.bank));
        EXPECT_EQ(BookTypeListSource::loadFromDB().value(0).name, QString::fromUtf8(language.bookType));
        return typesWanted;
    };
    speak(english);
    EXPECT_TRUE(load(english));
    EXPECT_FALSE(load(english)) << "fresh in its own language";
    speak(chinese);
    EXPECT_TRUE(load(chinese));
    EXPECT_FALSE(load(chinese));
    speak(english);
    // English was loaded before, but the Chinese load has taken the place of its rows, so it is
    // wanted once more.
    EXPECT_TRUE(load(english)) << "back in English";

    // Logged out in Chinese the lists come in Chinese; the user's own
    // records are fresh, but the rows are not English any more.
    AccountManager::instance().onLogout();
    speak(chinese);
    EXPECT_TRUE(load(chinese));
    loginAs(currencytest::kCurrencyTestUser);
    speak(english);
    // The refresh time by itself would call these lists fresh; the language of the stored rows has
    // to count as well.
    EXPECT_TRUE(load(english));
}

}  // namespace
