#include "basics/pair.h"

#include <gtest/gtest.h>

#include "basics/triple.h"
#include "support/qt_printers.h"

namespace {

TEST(PairTest, TextForm) {
    EXPECT_EQ((Pair<int, QString>(1, QStringLiteral("a")).toString()), QStringLiteral("first=1;second=a"));
    EXPECT_EQ((Pair<double, bool>(12.0, true).toString()), QStringLiteral("first=12.0;second=true"));
    EXPECT_EQ((Pair<qint64, std::optional<QString>>(1700000000123100042LL, std::nullopt).toString()),
              QStringLiteral("first=1700000000123100042;second=null"));

    Pair<int, QString> p;
    p.first = 2;
    p.second = QStringLiteral("b");
    EXPECT_EQ(p.toString(), QStringLiteral("first=2;second=b"));
}

TEST(PairTest, TripleKeepsItsOrder) {
    const Triple<QString, QString, int> t(QStringLiteral("Total"), QStringLiteral("12.00"), 3);
    EXPECT_EQ(t.first, QStringLiteral("Total"));
    EXPECT_EQ(t.second, QStringLiteral("12.00"));
    EXPECT_EQ(t.third, 3);
}

}  // namespace
