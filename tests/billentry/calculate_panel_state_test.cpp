/*
 * Drives CalculatePanelState through cell presses, key events and committed text, and checks the
 * expression it shows, the values it reports and saves, and the toasts it raises. `make` wires the
 * panel's callbacks to the fixture's `changes` and `saves`, and `acceptSaves` is the answer a save
 * request gets. Time comes from `nowMs`, toasts go to a recording sink. Separators, sink, clock
 * and window size are process-wide, so a test that alters them depends on TearDown, a scoped
 * object or its own last line to put them back.
 */
#include "billentry/calculate_panel_state.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "core/functions/toast_sink.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "support/recording_toasts.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/money_test_support.h"
#include "utils/zt_money_formatter.h"

namespace {

// Lets the tests write key presses as plain strings, such as "12+3S" for a sum followed by save.
// The point is written "." whatever the decimal separator is, because it stands for a cell and not
// for a character.
int calcCellOfSymbol(QChar symbol) {
    switch (symbol.unicode()) {
    case u'+': return CalculatePanelState::kPlus;
    case u'-': return CalculatePanelState::kMinus;
    case u'.': return CalculatePanelState::kPoint;
    case u'D': return CalculatePanelState::kDelete;
    case u'S': return CalculatePanelState::kSave;
    case u'A': return CalculatePanelState::kSaveAgain;
    case u'0': return CalculatePanelState::kZero;
    default: {
        const int digit = symbol.digitValue();
        // Digits fill three columns of a four-column grid, so one cell is skipped for every full
        // row before the digit: 5 gives 4 + 1 = 5 and 9 gives 8 + 2 = 10. A symbol that is no
        // digit has the value -1 and ends up at -2, outside the grid.
        return digit - 1 + (digit - 1) / 3;  // 1..9 -> cells 0-2, 4-6, 8-10
    }
    }
}

class CalculatePanelStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        S::load(AppLocale(QStringLiteral("en")));
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
        ToastSink::install(&toasts);
        zelto::clock::setForTests([this] { return nowMs; });
        logger::captureForTests(true);
    }
    void TearDown() override {
        // The sink and the clock refer to members of this fixture, so both are withdrawn before it
        // is destroyed.
        ToastSink::install(nullptr);
        logger::captureForTests(false);
        zelto::clock::setForTests({});
        ZTMoneyFormatter::setForTests(QString(), QString());
    }

    // The callbacks capture the fixture and not the panel, so the panel can be returned by value,
    // and several panels made in one test write to the same `changes` and `saves`.
    CalculatePanelState make(double initial = 0, bool saveAgain = true) {
        CalculatePanelState::Inputs inputs;
        inputs.initialAmount = initial;
        inputs.saveAgainEnabled = saveAgain;
        inputs.onChange = [this](double value, const QString& text) { changes.push_back({value, text}); };
        inputs.onSave = [this](bool again, double value) {
            // The request is recorded before it is answered, so refused saves count in `saves` as
            // well.
            saves.push_back({again, value});
            return acceptSaves;
        };
        return CalculatePanelState(std::move(inputs));
    }
    // Presses one cell per symbol; the number of presses taken.
    static int press(CalculatePanelState& state, const QString& symbols) {
        int taken = 0;
        // A refused press does not stop the sequence; the remaining symbols are still sent.
        for (QChar symbol : symbols) taken += state._onCellCallback(calcCellOfSymbol(symbol)) ? 1 : 0;
        return taken;
    }

    RecordingToastSink toasts;
    qint64 nowMs = 1'700'000'000'000;
    bool acceptSaves = true;
    std::vector<std::pair<double, QString>> changes;
    std::vector<std::pair<bool, double>> saves;
};

// A trailing operator is ignored ("12+" is 12), a negative result becomes 0 ("12-30"), and no
// text, empty text and "0" all count as 0. The comparison is exact: adding 0.1 and 0.2 as binary
// doubles gives 0.30000000000000004 and would fail against 0.3, so the sum has to be worked out in
// decimals.
TEST_F(CalculatePanelStateTest, EvaluatesExpressionsExactlyAndNeverBelowZero) {
    const struct {
        std::optional<QString> text;
        double value;
    } cases[] = {
        {std::nullopt, 0}, {QString(), 0},      {QStringLiteral("0"), 0},      {QStringLiteral("12+3"), 15},
        {QStringLiteral("12-30"), 0}, {QStringLiteral("12+"), 12}, {QStringLiteral("12-"), 12},
        {QStringLiteral("0.1+0.2"), 0.3}, {QStringLiteral("2.5+1.25"), 3.75}, {QStringLiteral("7.05"), 7.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(CalculatePanelState::calculateValue(c.text), c.value);
    }
}

// Each row types its symbols on a fresh panel: the resulting text and the
// toast the limits showed, if any (at most one per row).
TEST_F(CalculatePanelStateTest, TypingFollowsTheOperandLimits) {
    const QString whole = QStringLiteral("Number length cannot exceed 8 digits");
    const QString decimals = QStringLiteral("Up to 2 decimal places");
    // An operator after an operator replaces it ("12+-" shows "12-"). After a complete sum it
    // first folds the sum, so "5+3+" shows "8+", and a result of zero drops the new operator, so
    // "5-5+" shows "0". The digit limits apply to each operand by itself: after "5+" another eight
    // whole digits fit. A point without a digit before it gets a zero ("5+." shows "5+0."), and
    // deleting the last digit leaves a "0" that the next digit replaces ("9D1" shows "1").
    const struct {
        const char* typed;
        const char* text;
        QString toast;
    } cases[] = {
        {"12+-", "12-", {}},          {"12--", "12-", {}},          {"5+3+", "8+", {}},
        {"5-5+", "0", {}},            {"2.5+1.25-", "3.75-", {}},   {"2+3+", "5+", {}},
        {"123456789", "12345678", whole}, {"1.234", "1.23", decimals}, {"5+999999999", "5+99999999", whole},
        {"5+.", "5+0.", {}},          {"5+..", "5+0.", {}},         {"5+07", "5+07", {}},
        {"1..", "1.", {}},            {"7D", "0", {}},              {"0", "0", {}},
        {"000", "0", {}},             {"12-30+", "0", {}},          {"1.5+2.25-", "3.75-", {}},
        {"5+1.234", "5+1.23", decimals}, {"9D1", "1", {}},          {"12+D", "12", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The sink is shared by all rows, so an earlier row's toast would otherwise be counted
        // here.
        toasts.texts.clear();
        CalculatePanelState state = make();
        press(state, QString::fromLatin1(c.typed));
        EXPECT_EQ(state.text(), QString::fromLatin1(c.text));
        // The whole list is compared, so a row without a toast also proves that none was shown.
        EXPECT_EQ(toasts.texts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
    }
}

// Long expressions, key by key ("S" saves): no key is dropped without a
// word, and a sum beyond 8 whole digits is refused with its message rather
// than saved. Each row: the text shown after every key it types, the saved
// value (none: nothing saved) and the toasts in order.
TEST_F(CalculatePanelStateTest, LongExpressionsKeepEveryKeyOrSayWhy) {
    const QString whole = QStringLiteral("Number length cannot exceed 8 digits");
    const QString decimals = QStringLiteral("Up to 2 decimal places");
    // Two different limits meet here. An operator that would fold to more than eight whole digits
    // is refused at once: 50000000+50000000 is 100000000, so the final "-" leaves the text alone.
    // A save is refused on its total: 99999999.99+.01 is 100000000.00 and gets this message, while
    // 99999999+.99 still fits and is saved as 99999999.99.
    const QString tooLarge = QStringLiteral("Entered amount is too large");
    const struct {
        const char* typed;
        // The final "S" has an entry too: "0" after an accepted save, the unchanged expression
        // after a refused one.
        std::vector<const char*> shown;  // after each key
        std::optional<double> saved;
        QStringList toasts;
    } cases[] = {
        {"99999999.99+99999999.99S",
         {"9", "99", "999", "9999", "99999", "999999", "9999999", "99999999", "99999999.", "99999999.9",
          "99999999.99", "99999999.99+", "99999999.99+9", "99999999.99+99", "99999999.99+999",
          "99999999.99+9999", "99999999.99+99999", "99999999.99+999999", "99999999.99+9999999",
          "99999999.99+99999999", "99999999.99+99999999.", "99999999.99+99999999.9",
          "99999999.99+99999999.99", "99999999.99+99999999.99"},
         std::nullopt,
         {tooLarge}},
        {"50000000+50000000-",
         {"5", "50", "500", "5000", "50000", "500000", "5000000", "50000000", "50000000+", "50000000+5",
          "50000000+50", "50000000+500", "50000000+5000", "50000000+50000", "50000000+500000",
          "50000000+5000000", "50000000+50000000", "50000000+50000000"},
         std::nullopt,
         {whole}},
        {"99999999+.99S",
         {"9", "99", "999", "9999", "99999", "999999", "9999999", "99999999", "99999999+", "99999999+0.",
          "99999999+0.9", "99999999+0.99", "0"},
         99999999.99,
         {}},
        {"99999999.99+.01S",
         {"9", "99", "999", "9999", "99999", "999999", "9999999", "99999999", "99999999.", "99999999.9",
          "99999999.99", "99999999.99+", "99999999.99+0.", "99999999.99+0.0", "99999999.99+0.01",
          "99999999.99+0.01"},
         std::nullopt,
         {tooLarge}},
        {"5+12345678.901S",
         {"5", "5+", "5+1", "5+12", "5+123", "5+1234", "5+12345", "5+123456", "5+1234567", "5+12345678",
          "5+12345678.", "5+12345678.9", "5+12345678.90", "5+12345678.90", "0"},
         12345683.9,
         {decimals}},
        {"5+123456789S",
         {"5", "5+", "5+1", "5+12", "5+123", "5+1234", "5+12345", "5+123456", "5+1234567", "5+12345678",
          "5+12345678", "0"},
         12345683,
         {whole}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        toasts.texts.clear();
        saves.clear();
        CalculatePanelState state = make();
        const QString typed = QString::fromLatin1(c.typed);
        // ASSERT and not EXPECT, because the loop indexes `shown` by key position and would read
        // past its end if a row were too short.
        ASSERT_EQ(static_cast<size_t>(typed.size()), c.shown.size());
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // Keys go in one at a time, so a key that is dropped or altered fails at its own
            // position and not just in the final text.
            press(state, typed.mid(i, 1));
            EXPECT_EQ(state.text(), QString::fromLatin1(c.shown[static_cast<size_t>(i)])) << "after key " << i;
        }
        if (c.saved) {
            // This must stop the test on failure, since front() on an empty vector is undefined.
            ASSERT_EQ(saves.size(), 1u);
            EXPECT_EQ(saves.front().second, *c.saved);
        } else {
            EXPECT_TRUE(saves.empty());
        }
        EXPECT_EQ(toasts.texts, c.toasts);
    }
}

// An edited bill may keep the amount it was stored with, even beyond the
// keypad's limit; a changed one must fit.
TEST_F(CalculatePanelStateTest, AnOpenedAmountBeyondTheLimitStaysSavable) {
    // Nine whole digits are one more than typing allows, yet the initial amount is shown in full
    // and not cut.
    CalculatePanelState state = make(123456789.5);
    EXPECT_EQ(state.text(), QStringLiteral("123456789.5"));
    EXPECT_TRUE(state._onCellCallback(CalculatePanelState::kSave));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves.front().second, 123456789.5);
    // The accepted save reset the text to "0", so the stored amount is put back before it is
    // changed.
    state.setText(QStringLiteral("123456789.5"));
    // The "1" is taken as a second decimal, giving 123456789.51. That no longer equals the amount
    // the panel was opened with, so the save that follows is refused and `saves` stays at one
    // entry.
    press(state, QStringLiteral("1S"));
    EXPECT_EQ(state.text(), QStringLiteral("123456789.51"));
    EXPECT_EQ(saves.size(), 1u);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Entered amount is too large")});
}

TEST_F(CalculatePanelStateTest, ReportsTakenPressesOnly) {
    CalculatePanelState state = make();
    EXPECT_FALSE(state._onCellCallback(CalculatePanelState::kDelete));  // delete on "0"
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(state._onCellCallback(CalculatePanelState::kZero));     // 0 on "0" is still reported
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), std::make_pair(0.0, QStringLiteral("0")));
    // Every report carries the value of the whole expression so far, so after the "3" it is 15 and
    // not the operand 3.
    press(state, QStringLiteral("12+3"));
    EXPECT_EQ(changes.back(), std::make_pair(15.0, QStringLiteral("12+3")));
    const size_t before = changes.size();
    // A code beyond the grid is refused and must not report; the count taken before it would
    // otherwise be off below.
    EXPECT_FALSE(state._onCellCallback(CalculatePanelState::kPoint + 100));
    press(state, QStringLiteral(".."));
    // The first point turns "12+3" into "12+3." and is reported, which accounts for the one extra
    // change.
    EXPECT_EQ(changes.size(), before + 1);  // the second point is refused silently
    // Clearing by long press does report, unlike a delete on "0".
    state.clearByLongPress();
    EXPECT_EQ(changes.back(), std::make_pair(0.0, QStringLiteral("0")));
}

TEST_F(CalculatePanelStateTest, EmptyAmountHintCountsAsZero) {
    CalculatePanelState state = make();
    state.setText(QStringLiteral("0.00"));
    // The delete counts as not taken, because the amount was already zero, but it still turns the
    // text into a plain "0".
    EXPECT_FALSE(state._onCellCallback(CalculatePanelState::kDelete));
    EXPECT_EQ(state.text(), QStringLiteral("0"));
    state.setText(QStringLiteral("0.00"));
    // The digit replaces the hint. Were "0.00" treated as typed text, its two decimals would be
    // full and the "4" would be refused.
    press(state, QStringLiteral("4"));
    EXPECT_EQ(state.text(), QStringLiteral("4"));
}

TEST_F(CalculatePanelStateTest, SavesTheValueAndResetsOnlyWhenAccepted) {
    CalculatePanelState state = make();
    press(state, QStringLiteral("12+3"));
    acceptSaves = false;
    // The answer of onSave becomes the result of the press, and a refusal leaves the expression in
    // place so that the user can correct it and try again.
    EXPECT_FALSE(state._onCellCallback(CalculatePanelState::kSave));
    EXPECT_EQ(state.text(), QStringLiteral("12+3"));
    acceptSaves = true;
    const size_t changesBefore = changes.size();
    EXPECT_TRUE(state._onCellCallback(CalculatePanelState::kSave));
    EXPECT_EQ(state.text(), QStringLiteral("0"));
    EXPECT_EQ(changes.size(), changesBefore);  // saving reports no change
    ASSERT_EQ(saves.size(), 2u);
    // Index 0 holds the refused request and index 1 the accepted one; `false` marks a plain save
    // as opposed to save again.
    EXPECT_EQ(saves[1], std::make_pair(false, 15.0));
}

// Counted from the first press, the presses come at 0, 200, 300 and 599 ms. The one at 0 starts
// the guard although the page refuses it. The one at 200 is blocked without renewing the guard, or
// the press at 300 would be blocked too. The press at exactly 300 passes and starts a new guard,
// which still holds 299 ms later.
TEST_F(CalculatePanelStateTest, SaveAgainIsGuardedFor300Milliseconds) {
    CalculatePanelState state = make();
    press(state, QStringLiteral("5"));
    acceptSaves = false;
    EXPECT_FALSE(state._onCellCallback(CalculatePanelState::kSaveAgain));  // refused by the page
    nowMs += 200;
    EXPECT_FALSE(state._onCellCallback(CalculatePanelState::kSaveAgain));  // within the guard: not even asked
    EXPECT_EQ(saves.size(), 1u);
    acceptSaves = true;
    nowMs += 100;
    EXPECT_TRUE(state._onCellCallback(CalculatePanelState::kSaveAgain));
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1], std::make_pair(true, 5.0));
    nowMs += 299;
    EXPECT_FALSE(state._onCellCallback(CalculatePanelState::kSaveAgain));
    EXPECT_EQ(saves.size(), 2u);

    // This panel has save again switched off. The cell is then disabled and its press is refused
    // without calling onSave, while the plain save still works. `saves` already holds the first
    // panel's entries, so the check reads the last one.
    CalculatePanelState editing = make(0, false);
    press(editing, QStringLiteral("5"));
    EXPECT_FALSE(editing.isCellEnabled(CalculatePanelState::kSaveAgain));
    EXPECT_FALSE(editing._onCellCallback(CalculatePanelState::kSaveAgain));
    EXPECT_TRUE(editing._onCellCallback(CalculatePanelState::kSave));
    EXPECT_EQ(saves.back(), std::make_pair(false, 5.0));
}

TEST_F(CalculatePanelStateTest, InitialAmountAndCommaSeparator) {
    EXPECT_EQ(make(12.5).text(), QStringLiteral("12.5"));
    // A whole amount is opened with one decimal, so 100 shows as "100.0", while zero and negative
    // amounts both show as a bare "0".
    EXPECT_EQ(make(100).text(), QStringLiteral("100.0"));
    EXPECT_EQ(make(0.1).text(), QStringLiteral("0.1"));
    EXPECT_EQ(make(0).text(), QStringLiteral("0"));
    EXPECT_EQ(make(-3).text(), QStringLiteral("0"));

    // From here the comma is the decimal mark. The point cell then writes a comma, folding keeps
    // it (2,5 + 1,25 gives "3,75-"), and calculateValue reads it the same way. TearDown puts the
    // separators back.
    ZTMoneyFormatter::setForTests(QStringLiteral(","), QStringLiteral("."));
    EXPECT_EQ(make(12.5).text(), QStringLiteral("12,5"));
    CalculatePanelState state = make();
    press(state, QStringLiteral("2.5+1.25-"));
    EXPECT_EQ(state.text(), QStringLiteral("3,75-"));
    EXPECT_EQ(CalculatePanelState::calculateValue(QStringLiteral("1,5+2,25")), 3.75);
}

TEST_F(CalculatePanelStateTest, KeyboardMapsKeysToCells) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // The expected cell number, or none when neither of the two lookups below takes the key.
        std::optional<int> cell;
    } cases[] = {
        {Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), 0},
        {Qt::Key_9, Qt::KeypadModifier, QStringLiteral("9"), 10},
        {Qt::Key_0, Qt::NoModifier, QStringLiteral("0"), 13},
        {Qt::Key_Plus, Qt::ShiftModifier, QStringLiteral("+"), 11},
        {Qt::Key_Equal, Qt::KeypadModifier, QStringLiteral("="), 11},
        {Qt::Key_Equal, Qt::NoModifier, QStringLiteral("="), std::nullopt},
        {Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-"), 7},
        {Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."), 14},
        {Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","), 14},
        // The main row's marks mean what the locale makes of them.
        {Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), std::nullopt},
        {Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","), std::nullopt},
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), 15},
        {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), 15},
        {Qt::Key_Backspace, Qt::NoModifier, QString(), 3},
        {Qt::Key_Delete, Qt::NoModifier, QString(), 3},
        {0x3002, Qt::NoModifier, QStringLiteral("\u3002"), 14},
        {Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Of the modifiers just the keypad flag is passed on. It decides for "=", "." and ",",
        // which map to a cell on the numpad and to none on the main row. Shift plays no part, so a
        // shifted plus still maps.
        std::optional<int> cell = CalculatePanelState::KeyboardMap(c.key, c.modifiers.testFlag(Qt::KeypadModifier));
        // The second lookup is asked when the first finds nothing; the ideographic full stop,
        // reported as key 0x3002, ends up on the point cell this way.
        if (!cell) cell = CalculatePanelState::KeyboardMapChineseID(c.key);
        EXPECT_EQ(cell, c.cell);
    }
}

TEST_F(CalculatePanelStateTest, KeyEventsDriveThePanel) {
    CalculatePanelState state = make();
    // The events carry no text, so the panel has to recognise these keys by code and modifiers
    // alone.
    const auto key = [&](QEvent::Type type, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                         bool autoRepeat = false) {
        const QKeyEvent event(type, code, modifiers, QString(), autoRepeat);
        return state.onKeyboardInput(event);
    };
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_4));
    EXPECT_FALSE(key(QEvent::KeyRelease, Qt::Key_4));
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, true));  // auto-repeat types again
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_5, Qt::ControlModifier));  // shortcuts travel on
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Equal));
    // The numpad's "=" acts as plus, which turns the "44" typed by one press and one repeat into
    // "44+".
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Equal, Qt::KeypadModifier));
    EXPECT_EQ(state.text(), QStringLiteral("44+"));
    // Text committed by an input method arrives by this route and not as a key event. The
    // ideographic full stop counts as the point and gets its leading zero, while other text such
    // as "x" is left to others.
    EXPECT_TRUE(state.onCommitText(QStringLiteral("\u3002")));
    EXPECT_EQ(state.text(), QStringLiteral("44+0."));
    EXPECT_FALSE(state.onCommitText(QStringLiteral("x")));
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Return));
    // "44+0." is 44: the unfinished second operand adds nothing.
    EXPECT_EQ(saves.back(), std::make_pair(false, 44.0));
    // A held Enter saves once: its repeats are not taken.
    key(QEvent::KeyPress, Qt::Key_7);
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true));
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, true));
    EXPECT_EQ(saves.size(), 1u);
    // The earlier save reset the panel, so "7" stands alone, and the refused repeats have not
    // touched it.
    EXPECT_EQ(state.text(), QStringLiteral("7"));
}

// The key for a typed character, as the keyboard reports it.
int calcKeyOf(QChar c) {
    // Qt numbers its digit keys in a row from Key_0, so '5' becomes Key_5.
    if (c.isDigit()) return Qt::Key_0 + c.digitValue();
    switch (c.unicode()) {
    case u'.': return Qt::Key_Period;
    case u',': return Qt::Key_Comma;
    case u'+': return Qt::Key_Plus;
    case u'-': return Qt::Key_Minus;
    case u' ': return Qt::Key_Space;
    case u'\'': return Qt::Key_Apostrophe;
    case u'\n': return Qt::Key_Return;
    // The ideographic full stop in the zh_CN row comes here and is passed on as its own code
    // point, 0x3002.
    default: return c.unicode();
    }
}

// Key sequences typed on the keyboard's main row, then Return: the amount
// saved, or none when the keypad refused to save and said why.
TEST_F(CalculatePanelStateTest, TypedKeysSaveTheAmountMeantInEachLocale) {
    // The same keys mean different amounts. In de_DE the point groups thousands, so "3.000" is
    // 3000, while "12.50" is a misplaced group and is refused at Return. In fr_FR the point is not
    // a group mark, so it becomes the decimal comma and "12.50" saves 12.5. Folding or adding an
    // operator drops the grouping of the operand before it: "1.234+1.000,5" shows "1234+1.000,5"
    // and saves 2234.5.
    const struct {
        const char* locale;
        const char* keys;
        // Group marks appear in the locale's own form: a typed space becomes U+202F for fr_FR and
        // a typed apostrophe U+2019 for de_CH.
        const char* shown;  // before Return
        std::optional<double> saved;
    } cases[] = {
        {"en_US", "12.50", "12.50", 12.5},
        {"en_US", "1,234.56", "1,234.56", 1234.56},
        {"en_US", "12,50", "12,50", std::nullopt},
        {"en_US", "12.3456789", "12.34", 12.34},
        {"en_US", "1.2..3", "1.23", 1.23},
        {"de_DE", "12,50", "12,50", 12.5},
        {"de_DE", "1.234,56", "1.234,56", 1234.56},
        {"de_DE", "2.450,00", "2.450,00", 2450},
        {"de_DE", "3.000", "3.000", 3000},
        {"de_DE", "12.50", "12.50", std::nullopt},
        {"de_DE", "1.2..3", "1.23", std::nullopt},
        {"de_DE", "1.234+1.000,5", "1234+1.000,5", 2234.5},
        {"fr_FR", "12,50", "12,50", 12.5},
        {"fr_FR", "12.50", "12,50", 12.5},
        {"fr_FR", "1 234,56", "1\u202F234,56", 1234.56},
        {"de_CH", "1'234.56", "1\u2019234.56", 1234.56},
        {"de_CH", "12,50", "12.50", 12.5},
        {"zh_CN", "12\u300250", "12.50", 12.5},
        {"zh_CN", "6000.5555", "6000.55", 6000.55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.keys);
        // Set before the panel is made and undone at the end of the iteration, so no row sees the
        // separators of another.
        ScopedSeparators separators{QLocale(QString::fromLatin1(c.locale))};
        CalculatePanelState state = make();
        saves.clear();
        toasts.texts.clear();
        // The rows are decoded as UTF-8 because one contains U+3002; every character used fits one
        // QChar, so each makes one key event.
        for (const QChar key : QString::fromUtf8(c.keys)) {
            const QString before = state.text();
            // The key event carries the character itself as text, as a real keyboard would send
            // it.
            const bool taken = state.onKeyboardInput(QKeyEvent(QEvent::KeyPress, calcKeyOf(key), Qt::NoModifier, key));
            // A refused key leaves the text as it was.
            if (!taken) {
                EXPECT_EQ(state.text(), before) << "key " << int(key.unicode());
            }
        }
        EXPECT_EQ(state.text(), QString::fromUtf8(c.shown));
        const QString before = state.text();
        state.onKeyboardInput(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        if (c.saved) {
            ASSERT_EQ(saves.size(), 1u);
            EXPECT_DOUBLE_EQ(saves.back().second, *c.saved);
        } else {
            EXPECT_TRUE(saves.empty());
            // A refused save must leave the typed amount for the user to correct.
            EXPECT_EQ(state.text(), before);
            ASSERT_FALSE(toasts.texts.isEmpty());
            // Earlier keys may have raised toasts about decimals, so the last one is compared. Its
            // wording depends on the group separator in force for this row.
            EXPECT_EQ(toasts.texts.last(), ZTMoneyFormatter::typedAmountProblem(ZTMoneyFormatter::groupSeparator()));
        }
    }
}

// The numpad's decimal key is the decimal mark whatever the layout gives
// it; the on-screen point cell is too.
TEST_F(CalculatePanelStateTest, TheNumpadDecimalKeyIsTheDecimalMarkInEveryLocale) {
    for (const char* name : {"en_US", "de_DE", "fr_FR", "de_CH", "zh_CN"}) {
        SCOPED_TRACE(name);
        ScopedSeparators separators{QLocale(QString::fromLatin1(name))};
        // A numpad may send either mark depending on its layout, and both must give 7.5, even in
        // de_DE where a point on the main row would group.
        for (const auto& [key, text] : {std::pair{Qt::Key_Period, "."}, std::pair{Qt::Key_Comma, ","}}) {
            CalculatePanelState state = make();
            state.onKeyboardInput(QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7")));
            state.onKeyboardInput(QKeyEvent(QEvent::KeyPress, key, Qt::KeypadModifier, QString::fromLatin1(text)));
            state.onKeyboardInput(QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5")));
            // The value is compared and not the text, since the text shows the mark of the locale.
            EXPECT_EQ(CalculatePanelState::calculateValue(state.text()), 7.5) << text;
        }
        CalculatePanelState tapped = make();
        press(tapped, QStringLiteral("7.5"));
        EXPECT_EQ(CalculatePanelState::calculateValue(tapped.text()), 7.5);
    }
}

TEST(CalculatePanelCellsTest, DigitCellsFollowTheGrid) {
    // Read as four rows of four cells: -1 marks a cell without a digit, and 0 sits at cell 13, the
    // second cell of the last row.
    const int digits[CalculatePanelState::kCellCount] = {1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1, -1, 0, -1, -1};
    for (int code = 0; code < CalculatePanelState::kCellCount; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CalculatePanelState::digitOfCell(code), digits[code]);
    }
}

}  // namespace

TEST(CalculatePanelLayoutTest, MarginAndCellRatioFollowTheWindow) {
    // Orientation counts as well as size: 800x1000 gives margin 12 and ratio 2.5, and the same
    // window turned to 1000x800 gives 8 and 4.
    const struct {
        QSizeF window;
        int margin;
        double ratio;
    } cases[] = {
        {{390, 844}, 6, 2},     // phone, portrait
        {{844, 390}, 6, 5},     // phone, landscape
        {{800, 1000}, 12, 2.5}, // tablet, portrait
        {{1000, 800}, 8, 4},    // tablet, landscape
        {{1400, 900}, 12, 5},   // desktop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        // The source ignores its argument, which is why a null object will do below. It refers to
        // the current row, so the last one installed has to be removed before `cases` goes out of
        // scope.
        Responsive::setWindowSizeSource([&](const QObject*) { return c.window; });
        EXPECT_EQ(CalculatePanelState::getButtonMargin(nullptr), c.margin);
        EXPECT_EQ(CalculatePanelState::_getButtonRatio(nullptr), c.ratio);
    }
    Responsive::setWindowSizeSource({});
}
