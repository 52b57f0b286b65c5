// The more-filters panel's working set: chips that replace each other, the
// amount fields, Reset, and the eight values Confirm hands over.
#include <gtest/gtest.h>

#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "search/more_filter_choice.h"
#include "search/search_presenter_impl.h"
#include "support/qt_printers.h"

namespace {

// Exercises MoreFilterChoice, which holds the panel's edits until confirm() turns them into a
// MoreFilterValues. The tests change the choice through its setters, choosers and toggles, then
// check either the choice itself or the values handed over. The amount fields hold text that is
// parsed into numbers, and confirm() can also empty them, so it changes the choice as well as
// reading it. moreAsset and moreTag build the smallest items the asset and tag filters need.
Asset moreAsset(qint64 id, const QString& name) {
    Asset a;
    a.assetId = id;
    a.name = name;
    return a;
}

Tag moreTag(const QString& id) {
    Tag t;
    t.id = id;
    t.name = id;
    return t;
}

class MoreFilterChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale(QStringLiteral("en"))); }
};

// The type -1 stands for no restriction and is selected at the start. Choosing another type
// replaces the previous one instead of adding to it, so the list holds a single entry throughout.
TEST_F(MoreFilterChoiceTest, TypeChipsHoldOneChoice) {
    MoreFilterChoice choice;
    EXPECT_TRUE(choice.typeSelected(-1));
    choice.chooseType(Bill::kTypeSpend);
    choice.chooseType(Bill::kTypeIncome);
    EXPECT_EQ(choice.typesFilter().types, QList<int>{Bill::kTypeIncome});
    choice.chooseType(SearchPresenterImpl::kLoanDebtType);
    // Checks every offered chip, so a second chip left selected would fail here too.
    for (const int type : MoreFilterChoice::typeChoices())
        EXPECT_EQ(choice.typeSelected(type), type == SearchPresenterImpl::kLoanDebtType) << type;
    choice.chooseType(-1);
    EXPECT_EQ(choice.typesFilter().types, QList<int>{-1});
    EXPECT_EQ(MoreFilterChoice::typeLabel(SearchPresenterImpl::kLoanDebtType), QStringLiteral("Loan Debt"));
    EXPECT_EQ(MoreFilterChoice::typeLabel(Bill::kTypeBaoxiaoed), QStringLiteral("Reimb. record"));
}

// A bound of -1 means no limit, which differs from a typed 0. In the first row 50 is above 20, so
// both bounds become -1 and both fields are emptied. A maximum of 0 is not dropped this way: 20
// and 0 come through unchanged. A blank minimum gives -1, "abc" gives 0, and the comma in
// "1,250.5" is skipped as a grouping mark.
TEST_F(MoreFilterChoiceTest, AmountFieldsAndConfirm) {
    struct Case {
        const char* min;
        const char* max;
        double confirmedMin;
        double confirmedMax;
        bool clearShown;
        bool fieldsEmptied;
    } cases[] = {
        {"50", "20", -1, -1, true, true},   // minimum above maximum: dropped
        {"20", "", 20, -1, true, false},
        {"", "20", -1, 20, true, false},
        {"20", "20", 20, 20, true, false},
        {"20", "0", 20, 0, true, false},    // kept as typed
        {"", "0", -1, 0, false, false},
        {" ", "abc", -1, 0, false, false},  // not a number reads as 0
        {"1,250.5", "", 1250.5, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " ~ " << c.max);
        MoreFilterChoice choice;
        choice.setMinText(QString::fromUtf8(c.min));
        choice.setMaxText(QString::fromUtf8(c.max));
        // Must be read before confirm(), which may empty the fields. In these rows the clear
        // button shows when at least one field reads as more than zero, so a lone 0 does not bring
        // it up.
        EXPECT_EQ(choice.showMoneyClear(), c.clearShown);
        const MoreFilterValues values = choice.confirm();
        EXPECT_EQ(values.moneyFilter.min, c.confirmedMin);
        EXPECT_EQ(values.moneyFilter.max, c.confirmedMax);
        if (c.fieldsEmptied) {
            EXPECT_TRUE(choice.minText().isEmpty() && choice.maxText().isEmpty());
        } else {
            EXPECT_EQ(choice.minText(), QString::fromUtf8(c.min));
            EXPECT_EQ(choice.maxText(), QString::fromUtf8(c.max));
        }
    }
    MoreFilterChoice cleared;
    cleared.setMinText(QStringLiteral("5"));
    cleared.clearMoney();
    EXPECT_FALSE(cleared.showMoneyClear());
    EXPECT_EQ(cleared.moneyFilter().min, -1);
}

// Every value is first moved off its default, so that the checks after reset() can tell a restored
// default from one that never changed. The two toggles start on opposite sides: withoutAssets goes
// from false to true, includeSubCategories from true to false.
TEST_F(MoreFilterChoiceTest, ResetKeepsAssetsAndTagsAndConfirmHandsOverEveryValue) {
    MoreFilterChoice choice;
    choice.setAssets({moreAsset(3, QStringLiteral("Wallet")), moreAsset(4, QStringLiteral("Bank"))});
    EXPECT_EQ(choice.assetsName(), QStringLiteral("Assets(2)"));
    choice.setTags({moreTag(QStringLiteral("travel"))});
    choice.setMinText(QStringLiteral("10"));
    choice.chooseType(Bill::kTypeRefund);
    choice.chooseImage(ImageFilter::kWith);
    choice.chooseSource(SourceFilter::kInstallment);
    choice.toggleWithoutAssets();
    choice.toggleIncludeSubCategories();

    MoreFilterValues v = choice.confirm();
    EXPECT_EQ(v.moneyFilter.min, 10);
    EXPECT_EQ(v.typesFilter.types, QList<int>{Bill::kTypeRefund});
    EXPECT_EQ(v.sourceFilter.source, SourceFilter::kInstallment);
    EXPECT_EQ(v.imageFilter.value, ImageFilter::kWith);
    ASSERT_TRUE(v.assetsFilter);
    EXPECT_EQ(v.assetsFilter->ids(), (QList<qint64>{3, 4}));
    ASSERT_TRUE(v.tagsFilter);
    EXPECT_EQ(v.tagsFilter->getTagIds(), QStringList{QStringLiteral("travel")});
    EXPECT_TRUE(v.withoutAssets);
    EXPECT_FALSE(v.includeSubCategories);

    // reset() leaves the two assets and the tag in place, so they are handed over again while the
    // other values return to their defaults.
    choice.reset();
    v = choice.confirm();
    EXPECT_EQ(v.moneyFilter.min, -1);
    EXPECT_EQ(v.moneyFilter.max, -1);
    EXPECT_TRUE(choice.minText().isEmpty());
    EXPECT_EQ(v.typesFilter.types, QList<int>{-1});
    EXPECT_TRUE(v.typesFilter.singleChoice);
    EXPECT_EQ(v.sourceFilter.source, SourceFilter::kAll);
    EXPECT_EQ(v.imageFilter.value, ImageFilter::kAll);
    EXPECT_FALSE(v.withoutAssets);
    EXPECT_TRUE(v.includeSubCategories);
    ASSERT_TRUE(v.assetsFilter);
    EXPECT_EQ(v.assetsFilter->ids().size(), 2);
    ASSERT_TRUE(v.tagsFilter);
    EXPECT_EQ(v.tagsFilter->tags.size(), 1);

    // An empty tag list and no ticked asset mean all of them.
    choice.setTags({});
    choice.setAssets({});
    // Even with nothing chosen, confirm() hands over filter objects rather than null ones, and
    // their emptiness carries the meaning "all".
    EXPECT_TRUE(choice.confirm().tagsFilter->tags.isEmpty());
    EXPECT_TRUE(choice.confirm().assetsFilter->isAll());
    EXPECT_EQ(choice.assetsName(), QString());
    choice.setAssets({moreAsset(3, QStringLiteral("Wallet"))});
    // The label depends on how many assets are ticked: none gives an empty string, one gives its
    // name, and two gave "Assets(2)" above.
    EXPECT_EQ(choice.assetsName(), QStringLiteral("Wallet"));
}

}  // namespace
