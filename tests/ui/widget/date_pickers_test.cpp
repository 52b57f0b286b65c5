// The wheel date and time pickers and the date panel with its quick chips,
// driven by keys and taps with a fixed clock.
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/functions/toast_sink.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/compat_date_picker.h"
#include "ui/widget/compat_time_picker.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/picker_fixture.h"

namespace {

using Field = CustomTimePicker::Field;

// A parent that records the keys its children let through.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

class DatePickersTest : public PickerFixture {};

struct TimeKeyCase {
    const char* name;
    QTime start;
    Field field;
    QList<int> keys;
    QDateTime expected;
    Field focusedAfter;
};

TEST_F(DatePickersTest, TimePickerKeyTable) {
    const QDate day(2025, 6, 15);
    const QList<TimeKeyCase> cases = {
        {"two hour digits then minutes", QTime(0, 0), Field::Hour, {Qt::Key_1, Qt::Key_8}, QDateTime(day, QTime(18, 0)), Field::Hour},
        {"third digit goes to the minute", QTime(0, 0), Field::Hour, {Qt::Key_1, Qt::Key_8, Qt::Key_4, Qt::Key_5},
         QDateTime(day, QTime(18, 45)), Field::Minute},
        {"full minutes start again", QTime(0, 0), Field::Hour, {Qt::Key_1, Qt::Key_8, Qt::Key_4, Qt::Key_5, Qt::Key_3},
         QDateTime(day, QTime(18, 3)), Field::Minute},
        {"27 is no hour", QTime(0, 0), Field::Hour, {Qt::Key_2, Qt::Key_7}, QDateTime(day, QTime(7, 0)), Field::Hour},
        {"71 is no hour either", QTime(0, 0), Field::Hour, {Qt::Key_2, Qt::Key_7, Qt::Key_1}, QDateTime(day, QTime(1, 0)), Field::Hour},
        {"then 15, and the next digit is a minute", QTime(0, 0), Field::Hour,
         {Qt::Key_2, Qt::Key_7, Qt::Key_1, Qt::Key_5, Qt::Key_9}, QDateTime(day, QTime(15, 9)), Field::Minute},
        {"65 is no minute", QTime(10, 30), Field::Minute, {Qt::Key_6, Qt::Key_5}, QDateTime(day, QTime(10, 5)), Field::Minute},
        {"up before midnight", QTime(0, 30), Field::Hour, {Qt::Key_Up}, QDateTime(day.addDays(-1), QTime(23, 30)), Field::Hour},
        {"down carries into the hour", QTime(10, 59), Field::Minute, {Qt::Key_Down}, QDateTime(day, QTime(11, 0)), Field::Minute},
        {"up borrows from the hour", QTime(10, 0), Field::Minute, {Qt::Key_PageUp}, QDateTime(day, QTime(9, 59)), Field::Minute},
        {"minus steps up", QTime(10, 0), Field::Hour, {Qt::Key_Minus}, QDateTime(day, QTime(9, 0)), Field::Hour},
        {"plus steps down", QTime(10, 0), Field::Hour, {Qt::Key_Plus, Qt::Key_PageDown}, QDateTime(day, QTime(12, 0)), Field::Hour},
        {"right switches to minutes", QTime(8, 0), Field::Hour, {Qt::Key_Right, Qt::Key_2}, QDateTime(day, QTime(8, 2)), Field::Minute},
        {"left switches back and empties the buffers", QTime(8, 0), Field::Hour,
         {Qt::Key_1, Qt::Key_Right, Qt::Key_Left, Qt::Key_2}, QDateTime(day, QTime(2, 0)), Field::Hour},
        {"tab moves to the minute field", QTime(8, 0), Field::Hour, {Qt::Key_Tab, Qt::Key_7}, QDateTime(day, QTime(8, 7)), Field::Minute},
    };
    for (const TimeKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRecorder parent;
        auto* column = new QVBoxLayout(&parent);
        QList<QDateTime> reported;
        int confirmed = 0;
        auto* picker = new CompatTimePicker(QDateTime(day, c.start), [&](const QDateTime& t) { reported.append(t); },
                                            [&] { ++confirmed; }, &parent);
        column->addWidget(picker);
        auto* after = new QPushButton(QStringLiteral("next"), &parent);
        column->addWidget(after);
        parent.show();
        QApplication::setActiveWindow(&parent);
        flush();
        EXPECT_EQ(picker->focusedField(), Field::Hour);
        if (c.field == Field::Minute) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        for (const int key : c.keys) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        EXPECT_EQ(picker->dateTime(), c.expected);
        EXPECT_EQ(picker->focusedField(), c.focusedAfter);
        EXPECT_EQ(picker->hourWheel()->currentIndex(), c.expected.time().hour());
        EXPECT_EQ(picker->minuteWheel()->currentIndex(), c.expected.time().minute());
        if (!reported.isEmpty()) { EXPECT_EQ(reported.last(), c.expected); }
        EXPECT_EQ(confirmed, 0);
        EXPECT_TRUE(parent.keys.isEmpty());
    }
}

TEST_F(DatePickersTest, TimePickerConfirmsOnEnterAndPassesOtherKeysOn) {
    KeyRecorder parent;
    auto* column = new QVBoxLayout(&parent);
    int confirmed = 0;
    auto* picker = new CompatTimePicker(now(), {}, [&] { ++confirmed; }, &parent);
    column->addWidget(picker);
    parent.show();
    QApplication::setActiveWindow(&parent);
    flush();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    EXPECT_EQ(confirmed, 2);
    // A key release is never taken; keys it does not handle reach the parent.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(picker->hourWheel(), &release);
    EXPECT_EQ(confirmed, 2);
    for (const int key : {Qt::Key_Escape, Qt::Key_Home, Qt::Key_A}) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    EXPECT_EQ(parent.keys, (QList<int>{Qt::Key_Escape, Qt::Key_Home, Qt::Key_A}));
    EXPECT_EQ(picker->dateTime(), now());
}

TEST_F(DatePickersTest, TimePickerReadsTypedText) {
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> expected;
    } cases[] = {
        {"", std::nullopt},
        {"0930", std::pair(9, 30)},
        {"123456", std::pair(4, 56)},
        {"7", std::pair(0, 7)},
        {"2575", std::pair(5, 5)},
        {"3060", std::pair(3, 6)},
        {"ab12", std::pair(0, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CustomTimePicker::parseHiddenInput(QString::fromLatin1(c.text)), c.expected);
    }
    CompatTimePicker picker(now(), {}, {});
    picker.hiddenInput()->setText(QStringLiteral("0930"));
    EXPECT_EQ(picker.dateTime(), QDateTime(QDate(2025, 6, 15), QTime(9, 30)));
    EXPECT_EQ(picker.hourWheel()->currentIndex(), 9);
    EXPECT_EQ(picker.minuteWheel()->currentIndex(), 30);
}

TEST_F(DatePickersTest, DateWheelsLoopAndKeepTheMonthsLastDay) {
    QList<QDateTime> reported;
    CompatDatePicker picker(QDateTime(QDate(2025, 1, 31), QTime(9, 30, 15)), [&](const QDateTime& d) { reported.append(d); });
    EXPECT_EQ(picker.yearWheel()->count(), 2125 - 1949 + 1);
    EXPECT_EQ(picker.yearWheel()->currentText(), QStringLiteral("2025"));
    // February lacks the 31st: its last day, not a day of March.
    QTest::keyClick(picker.monthWheel(), Qt::Key_Down);
    EXPECT_EQ(picker.dateTime(), QDateTime(QDate(2025, 2, 28), QTime(9, 30)));
    EXPECT_EQ(picker.dayWheel()->count(), 28);
    // The year wheel runs from its last year on to 1949.
    picker.yearWheel()->setCurrentIndex(picker.yearWheel()->count() - 1);
    QTest::keyClick(picker.yearWheel(), Qt::Key_Down);
    EXPECT_EQ(picker.dateTime().date(), QDate(1949, 2, 28));
    // December to January on the month wheel.
    picker.monthWheel()->setCurrentIndex(11);
    QTest::keyClick(picker.monthWheel(), Qt::Key_Down);
    EXPECT_EQ(picker.dateTime().date(), QDate(1949, 1, 28));
    EXPECT_EQ(reported.size(), 5);
}

// ---- the date panel ---------------------------------------------------------

struct PanelRecord {
    QList<QDateTime> confirmed;
    int cancelled = 0;
};

std::unique_ptr<DatePickerWidget> makePanel(PanelRecord& record, DatePickerOptions options) {
    return std::make_unique<DatePickerWidget>(
        std::move(options), [&record](const QDateTime& v) { record.confirmed.append(v); }, [&record] { ++record.cancelled; });
}

QStringList chipTexts(const DatePickerWidget& panel) {
    QStringList texts;
    for (ZTChip* chip : panel.quickChips()) texts.append(chip->text());
    return texts;
}

TEST_F(DatePickersTest, PanelOpensWithinItsRange) {
    PanelRecord record;
    EXPECT_EQ(makePanel(record, {})->currentValue(), now());
    auto early = makePanel(record, {.value = QDateTime(QDate(1985, 3, 1), QTime(8, 0))});
    EXPECT_EQ(early->currentValue(), QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    EXPECT_EQ(early->maxDate(), QDateTime(QDate(2030, 12, 31), QTime(0, 0)));
    // A value after the last day is kept on the last day, with its time.
    auto late = makePanel(record, {.value = QDateTime(QDate(2031, 2, 1), QTime(8, 0))});
    EXPECT_EQ(late->currentValue(), QDateTime(QDate(2030, 12, 31), QTime(8, 0)));
    EXPECT_EQ(late->calendar()->selectedDate(), QDate(2030, 12, 31));
    EXPECT_EQ(late->titleLabel()->text(), QStringLiteral("Select Date"));
    EXPECT_TRUE(record.confirmed.isEmpty());
}

TEST_F(DatePickersTest, QuickChipsCountCalendarDaysFromTheMinimum) {
    PanelRecord record;
    const QDateTime value(QDate(2025, 6, 10), QTime(7, 45, 30));
    auto all = makePanel(record, {.value = value, .showQuickItems = true});
    EXPECT_EQ(chipTexts(*all), (QStringList{QStringLiteral("Today"), QStringLiteral("-1Day"), QStringLiteral("-2Days")}));
    EXPECT_EQ(all->modeChip(), nullptr);
    // The chip's day with the value's hour and minute, seconds dropped; it
    // confirms at once without the time mode.
    all->quickChips().at(2)->click();
    ASSERT_EQ(record.confirmed.size(), 1);
    EXPECT_EQ(record.confirmed.last(), QDateTime(QDate(2025, 6, 13), QTime(7, 45)));

    // The minimum in the middle of yesterday: "-2Days" is gone, "-1Day"
    // before the minimum's time gives the minimum.
    const QDateTime min(QDate(2025, 6, 14), QTime(12, 0));
    auto limited = makePanel(record, {.value = value, .showQuickItems = true, .minDate = min});
    EXPECT_EQ(chipTexts(*limited), (QStringList{QStringLiteral("Today"), QStringLiteral("-1Day")}));
    limited->quickChips().at(1)->click();
    EXPECT_EQ(record.confirmed.last(), min);

    // A minimum after today: only "Today", which gives the minimum.
    const QDateTime future(QDate(2025, 7, 1), QTime(9, 0));
    auto ahead = makePanel(record, {.value = value, .showQuickItems = true, .minDate = future});
    EXPECT_EQ(chipTexts(*ahead), QStringList{QStringLiteral("Today")});
    ahead->quickChips().at(0)->click();
    EXPECT_EQ(record.confirmed.last(), future);

    // Just after midnight the chips are still yesterday and the day before.
    setNow(QDateTime(QDate(2025, 6, 15), QTime(0, 10)));
    auto midnight = makePanel(record, {.value = value, .showQuickItems = true});
    midnight->quickChips().at(1)->click();
    EXPECT_EQ(record.confirmed.last(), QDateTime(QDate(2025, 6, 14), QTime(7, 45)));
    EXPECT_EQ(record.cancelled, 0);
}

TEST_F(DatePickersTest, QuickChipMarksTheValuesDay) {
    PanelRecord record;
    auto panel = makePanel(record, {.value = QDateTime(QDate(2025, 6, 14), QTime(7, 0)), .showQuickItems = true});
    const QList<ZTChip*> chips = panel->quickChips();
    EXPECT_FALSE(chips.at(0)->look().bold);
    EXPECT_TRUE(chips.at(1)->look().bold);
    EXPECT_FALSE(chips.at(2)->look().bold);
}

// The calendar speaks the interface's language, whatever the window's or
// the system's locale, holds the value's day, and draws the days it will
// not take apart from the others.
TEST_F(DatePickersTest, TheCalendarSpeaksTheInterfaceAndShowsWhatItTakes) {
    window->setLocale(QLocale(QStringLiteral("zh_CN")));
    PanelRecord record;
    const QDateTime value(QDate(2025, 6, 18), QTime(9, 0));
    auto* panel = new DatePickerWidget({.value = value, .showQuickItems = true,
                                        .minDate = QDateTime(QDate(2025, 6, 15), QTime(0, 0))},
                                       [&](const QDateTime& v) { record.confirmed.append(v); }, {});
    showPanelRoute(window.get(), panel, true);
    flush();
    QCalendarWidget* calendar = panel->calendar();
    EXPECT_EQ(calendar->locale().language(), QLocale::English);
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_TRUE(month);
    EXPECT_EQ(month->text(), QStringLiteral("June"));
    EXPECT_EQ(calendar->selectedDate(), value.date());
    const auto* view = calendar->findChild<QAbstractItemView*>();
    ASSERT_TRUE(view);
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toInt(), 18);
    // Before the first allowed day: drawn as not to be chosen; from it on,
    // as the other days of the month.
    const QColor normal = calendar->dateTextFormat(QDate(2025, 6, 16)).foreground().color();
    EXPECT_NE(calendar->dateTextFormat(QDate(2025, 6, 14)).foreground().color(), normal);
    EXPECT_EQ(calendar->dateTextFormat(QDate(2025, 6, 15)).foreground().color(), normal);
    // A change of language keeps the week's start and the held day.
    const Qt::DayOfWeek first = calendar->firstDayOfWeek();
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(panel, &change);
    EXPECT_EQ(calendar->locale().language(), QLocale::Chinese);
    EXPECT_EQ(calendar->firstDayOfWeek(), first);
    EXPECT_EQ(view->selectionModel()->selectedIndexes().value(0).data().toInt(), 18);
    S::load(AppLocale(QStringLiteral("en")));
    // A page turn marks the new page's days too.
    calendar->showPreviousMonth();
    EXPECT_NE(calendar->dateTextFormat(QDate(2025, 5, 20)).foreground().color(), normal);
    OverlayRoute::closeRouteOf(panel);
    flush();
}

TEST_F(DatePickersTest, TheCalendarsWeekStartsOnTheChosenDay) {
    TestHome home;
    KV::resetForTests();
    KV::init();
    PanelRecord record;
    const struct {
        const char* weekstart;
        Qt::DayOfWeek first;
    } cases[] = {{"mon", Qt::Monday}, {"sat", Qt::Saturday}, {"sun", Qt::Sunday}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weekstart);
        ASSERT_TRUE(UserApiConfigs::saveConfigs(UserApiConfigs::Json{{"weekstart", c.weekstart}}));
        EXPECT_EQ(makePanel(record, {})->calendar()->firstDayOfWeek(), c.first);
    }
    KV::resetForTests();
}

TEST_F(DatePickersTest, DayTapsAndTheTimeMode) {
    PanelRecord record;
    const QDateTime value(QDate(2025, 6, 10), QTime(7, 45, 30));
    auto plain = makePanel(record, {.value = value, .showQuickItems = true});
    // A day tap keeps the time with its seconds and confirms.
    Q_EMIT plain->calendar()->clicked(QDate(2025, 6, 3));
    ASSERT_EQ(record.confirmed.size(), 1);
    EXPECT_EQ(record.confirmed.last(), QDateTime(QDate(2025, 6, 3), QTime(7, 45, 30)));
    // Within 200 ms of a page turn a day report is ignored (a year chosen
    // in the year view); later it counts.
    plain->calendar()->showNextMonth();
    advanceMs(199);
    Q_EMIT plain->calendar()->clicked(QDate(2025, 7, 3));
    EXPECT_EQ(record.confirmed.size(), 1);
    advanceMs(1);
    Q_EMIT plain->calendar()->clicked(QDate(2025, 7, 3));
    EXPECT_EQ(record.confirmed.size(), 2);

    // With the time: a day leads to the wheels; Enter there confirms.
    auto timed = makePanel(record, {.value = value, .withTime = true, .showQuickItems = true});
    timed->show();
    flush();
    ASSERT_NE(timed->modeChip(), nullptr);
    EXPECT_EQ(timed->modeChip()->text(), QStringLiteral("Time 07:45"));
    Q_EMIT timed->calendar()->clicked(QDate(2025, 6, 2));
    EXPECT_EQ(timed->mode(), DatePickerWidget::Mode::time);
    EXPECT_EQ(timed->titleLabel()->text(), QStringLiteral("Select Time"));
    EXPECT_EQ(timed->modeChip()->text(), QStringLiteral("Date 2025-06-02"));
    ASSERT_NE(timed->timePicker(), nullptr);
    EXPECT_EQ(record.confirmed.size(), 2);
    QTest::keyClick(timed->timePicker()->hourWheel(), Qt::Key_2);
    QTest::keyClick(timed->timePicker()->hourWheel(), Qt::Key_1);
    QTest::keyClick(timed->timePicker()->hourWheel(), Qt::Key_Return);
    ASSERT_EQ(record.confirmed.size(), 3);
    EXPECT_EQ(record.confirmed.last(), QDateTime(QDate(2025, 6, 2), QTime(21, 45)));
    // A quick chip in time mode goes back to the calendar.
    timed->quickChips().at(0)->click();
    EXPECT_EQ(timed->mode(), DatePickerWidget::Mode::date);
    EXPECT_EQ(timed->currentValue(), QDateTime(QDate(2025, 6, 15), QTime(21, 45)));
    EXPECT_EQ(record.confirmed.size(), 3);

    // Without the quick row neither chips nor the mode chip show.
    auto bare = makePanel(record, {.withTime = true});
    EXPECT_TRUE(bare->quickChips().isEmpty());
    EXPECT_EQ(bare->modeChip(), nullptr);
}

TEST_F(DatePickersTest, ShowOpensASheetThatKeysCanConfirmAndClose) {
    std::optional<QDateTime> picked;
    DatePickerWidget::show(window.get(), {.value = QDateTime(QDate(2025, 6, 10), QTime(7, 45))},
                           [&](const QDateTime& v) { picked = v; });
    flush();
    ASSERT_NE(topRoute(), nullptr);
    auto* panel = topRoute()->findChild<DatePickerWidget*>();
    ASSERT_NE(panel, nullptr);
    // Arrows move the calendar's day, Enter chooses it.
    auto* view = panel->calendar()->findChild<QAbstractItemView*>();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    flush();
    EXPECT_EQ(picked, QDateTime(QDate(2025, 6, 11), QTime(7, 45)));
    EXPECT_EQ(topRoute(), nullptr);

    // Escape is not the picker's: it closes the sheet without a value.
    picked.reset();
    DatePickerWidget::show(window.get(), {.withTime = true, .showQuickItems = true}, [&](const QDateTime& v) { picked = v; });
    flush();
    ASSERT_NE(topRoute(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_FALSE(picked);
}

// A day picked with the time on turns the panel to the wheels in the same
// room: the sheet keeps its place, so a click where the calendar was stays
// on the panel and does not close the sheet without a date.
TEST_F(DatePickersTest, TheTimeWheelsKeepTheSheetsHeight) {
    openWindow(QSize(420, 800));
    std::optional<QDateTime> picked;
    DatePickerWidget::show(window.get(), {.value = QDateTime(QDate(2025, 6, 10), QTime(7, 45)), .withTime = true,
                                          .showQuickItems = true},
                           [&](const QDateTime& v) { picked = v; });
    flush();
    ASSERT_NE(topRoute(), nullptr);
    auto* panel = topRoute()->findChild<DatePickerWidget*>();
    ASSERT_NE(panel, nullptr);
    QWidget* sheet = topRoute()->panel();
    const QRect before = sheet->geometry();
    const QPoint day = panel->calendar()->mapTo(topRoute(), panel->calendar()->rect().center());
    Q_EMIT panel->calendar()->clicked(QDate(2025, 6, 3));
    flush();
    EXPECT_EQ(panel->mode(), DatePickerWidget::Mode::time);
    EXPECT_EQ(sheet->geometry(), before);
    QTest::mouseClick(topRoute(), Qt::LeftButton, {}, day);
    flush();
    ASSERT_NE(topRoute(), nullptr) << "the click closed the sheet";
    EXPECT_FALSE(picked);
    topRoute()->close();
    flush();
}

// The calendar's year field takes the years of the range only; a key that
// would leave it, or a year left unfinished, is refused with the range.
TEST_F(DatePickersTest, TheYearFieldTellsTheRangeWhenItRefusesAYear) {
    RecordingToastSink toasts;
    ToastSink::install(&toasts);
    const QString range = QStringLiteral("Year: 1990 - 2030");
    const struct {
        const char* typed;
        QStringList told;
        int shownYear;
    } cases[] = {
        {"2027", {}, 2027},
        {"3000", {range, range}, 0},
        {"19", {range}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        toasts.texts.clear();
        PanelRecord record;
        auto* panel = new DatePickerWidget({}, [&record](const QDateTime& v) { record.confirmed.append(v); }, [] {});
        showPanelRoute(window.get(), panel, true);
        flush();
        EXPECT_EQ(panel->yearRangeMessage(), range);
        auto* yearButton = panel->calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* yearEdit = panel->calendar()->findChild<QSpinBox*>();
        ASSERT_NE(yearButton, nullptr);
        ASSERT_NE(yearEdit, nullptr);
        yearButton->click();
        flush();
        ASSERT_TRUE(yearEdit->isVisible());
        yearEdit->selectAll();
        QTest::keyClicks(yearEdit, QString::fromLatin1(c.typed));
        QTest::keyClick(yearEdit, Qt::Key_Return);
        flush();
        EXPECT_EQ(toasts.texts, c.told);
        // A refused year leaves the calendar on a year of the range.
        if (c.shownYear) {
            EXPECT_EQ(panel->calendar()->yearShown(), c.shownYear);
        }
        EXPECT_GE(panel->calendar()->yearShown(), 1990);
        EXPECT_LE(panel->calendar()->yearShown(), 2030);
        topRoute()->close();
        flush();
    }
    ToastSink::install(nullptr);
}

TEST_F(DatePickersTest, Renders) {
    for (const bool timeMode : {false, true}) {
        renderLooks(timeMode ? QStringLiteral("date_picker_time") : QStringLiteral("date_picker_date"),
                    [&] {
                        DatePickerWidget::show(window.get(),
                                               {.value = QDateTime(QDate(2025, 6, 14), QTime(7, 45)), .withTime = true,
                                                .showQuickItems = true},
                                               {});
                        flush();
                        auto* panel = topRoute()->findChild<DatePickerWidget*>();
                        if (timeMode) panel->modeChip()->click();
                    },
                    [&] { topRoute()->close(); });
    }
}

}  // namespace
