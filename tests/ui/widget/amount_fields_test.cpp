#include <QLineEdit>
#include <QSignalSpy>

#include "support/recording_toasts.h"
#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/money_test_support.h"
#include "utils/zt_money_formatter.h"

namespace {

class AmountFieldsTest : public ShellFixture {
protected:
    // The amount fields of the pages: a plain field made an amount field,
    // and the amount row of the option lists.
    QList<QLineEdit*> fields() {
        auto* plain = place(new QLineEdit());
        base::installMoneyInput(plain, false);
        auto* row = place(new OptionEditItem(QStringLiteral("Amount"), {.isMoney = true}));
        return {plain, row->lineEdit()};
    }
};

// Key sequences typed on the keyboard into each kind of amount field: what
// it shows, and the amount stored from it (none: refused with a message).
TEST_F(AmountFieldsTest, TypedKeysGiveTheAmountMeantInEachLocale) {
    const struct {
        const char* locale;
        const char* keys;
        const char* shown;
        std::optional<double> stored;
    } cases[] = {
        {"en_US", "12.3456789", "12.34", 12.34},
        {"en_US", "6000.5555", "6000.55", 6000.55},
        {"en_US", "1.2..3", "1.23", 1.23},
        {"en_US", "1,234.56", "1,234.56", 1234.56},
        {"de_DE", "12,50", "12,50", 12.5},
        {"de_DE", "1.234,56", "1.234,56", 1234.56},
        {"de_DE", "2.450,00", "2.450,00", 2450},
        {"de_DE", "3.000", "3.000", 3000},
        {"de_DE", "12,3456789", "12,34", 12.34},
        {"de_DE", "12.50", "12.50", std::nullopt},
        {"fr_FR", "12.50", "12,50", 12.5},
        {"fr_FR", "1 234,56", "1\u202F234,56", 1234.56},
        {"fr_FR", "6000,5555", "6000,55", 6000.55},
        {"de_CH", "1'234.56", "1\u2019234.56", 1234.56},
        {"de_CH", "1.2..3", "1.23", 1.23},
        {"zh_CN", "12.3456789", "12.34", 12.34},
        {"zh_CN", "1.2..3", "1.23", 1.23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.keys);
        ScopedSeparators separators{QLocale(QString::fromLatin1(c.locale))};
        for (QLineEdit* field : fields()) {
            // Every change the field reports carries the text it shows.
            QString reported;
            QObject::connect(field, &QLineEdit::textChanged, field, [&](const QString& text) { reported = text; });
            field->setFocus();
            QTest::keyClicks(field, QString::fromUtf8(c.keys));
            EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(reported, field->text());
            EXPECT_EQ(ZTMoneyFormatter::readTyped(field->text()), c.stored);
        }
    }
}

// A refused key leaves text and cursor as they were, and so do the refused
// keys after it; the keys that may stand go in where the cursor is.
TEST_F(AmountFieldsTest, RefusedKeysLeaveTheFieldAsItWas) {
    ScopedSeparators separators{QLocale(QStringLiteral("de_DE"))};
    for (QLineEdit* field : fields()) {
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("1234,56"));
        field->setCursorPosition(2);
        QTest::keyClicks(field, QStringLiteral("x,.-"));
        EXPECT_EQ(field->text(), QStringLiteral("1234,56"));
        EXPECT_EQ(field->cursorPosition(), 2);
        field->setCursorPosition(1);
        QTest::keyClicks(field, QStringLiteral("."));
        EXPECT_EQ(field->text(), QStringLiteral("1.234,56"));
        EXPECT_EQ(ZTMoneyFormatter::readTyped(field->text()), 1234.56);
    }
    // A pasted amount longer than the field takes is refused whole, not cut.
    auto* limited = place(new QLineEdit());
    base::installMoneyInput(limited, false, 2, 12);
    limited->insert(QStringLiteral("1234567890123"));
    EXPECT_EQ(limited->text(), QString());
    limited->insert(QStringLiteral("123456789012"));
    EXPECT_EQ(limited->text(), QStringLiteral("123456789012"));
}

// Leaving a field whose text is no amount says why; the text stays.
TEST_F(AmountFieldsTest, LeavingAnUnreadableAmountSaysWhy) {
    ScopedSeparators separators{QLocale(QStringLiteral("de_DE"))};
    RecordingToastSink toasts;
    ToastSink::install(&toasts);
    auto* field = place(new QLineEdit());
    base::installMoneyInput(field, false);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("12.50"));
    QTest::keyClick(field, Qt::Key_Return);
    flush();
    EXPECT_EQ(field->text(), QStringLiteral("12.50"));
    ASSERT_FALSE(toasts.texts.isEmpty());
    EXPECT_EQ(toasts.texts.last(), S::current().money_input_group_misplaced(QStringLiteral("."), QStringLiteral(",")));
    // A misplaced mark typed is refused with the same message.
    toasts.texts.clear();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral(","));
    EXPECT_EQ(field->text(), QStringLiteral("12.50"));
    EXPECT_EQ(toasts.texts.size(), 1);
    // The window closing with the field unread tells nothing.
    toasts.texts.clear();
    field->setText(QStringLiteral("1.2"));
    field->setFocus();
    openWindow(QSize(1200, 700));
    flush();
    EXPECT_TRUE(toasts.texts.isEmpty());
    ToastSink::install(nullptr);
}

}  // namespace
