#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "home/weekly_entry_helper.h"
#include "basics/change_notifier.h"

class QLabel;
class QToolButton;
class QVBoxLayout;
class BarChartView;
class SwitchButton;

// The loaded week of the weekly card, shared by the card and the bill list
// that feeds it bill events. Loads follow the weekly parameters; only the
// newest load's result is kept.
class WeeklyEntryDataProvider final : public ChangeNotifier {
public:
    enum class State { Loading, Data, Error };
    State state() const { return _state; }
    const std::optional<WeeklyEntryData>& value() const { return _data; }
    std::optional<WeeklyEntryData>& value() { return _data; }
    QString error() const { return _error; }
    // Loads the week of the parameters' code for the current book.
    void reload();
    void resetForTests();

private:
    State _state = State::Loading;
    std::optional<WeeklyEntryData> _data;
    QString _error;
    int _loads = 0;
};

WeeklyEntryDataProvider& weeklyEntryDataProvider();

// The week's bars: one per day in the spending or income colour; for the
// balance, each day in the income colour above 0 and the spending colour
// otherwise. Value labels on the bars, weekday names under them, no value
// axis and no grid.
class WeeklyChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit WeeklyChartWidget(const WeeklyEntryData& data, double ratio, QWidget* parent = nullptr);
    BarChartView* chart() const { return _chart; }
    // The label drawn on each bar (empty: none).
    QStringList valueLabels() const { return _labels; }
    QStringList dayLabels() const;
    // The colour of each day's bar.
    QList<QColor> barColors() const { return _colors; }

private:
    BarChartView* _chart = nullptr;
    QStringList _labels;
    QList<QColor> _colors;
};

// The weekly card among the phone list's header rows: the week's title and
// total, a button opening the settings, and the chart. Hidden for code -1.
class WeeklyEntryWidget : public QWidget {
    Q_OBJECT
public:
    explicit WeeklyEntryWidget(QWidget* parent = nullptr);
    ~WeeklyEntryWidget() override;

    QLabel* titleLabel() const { return _title; }
    QLabel* totalLabel() const { return _total; }
    QToolButton* moreButton() const { return _more; }
    WeeklyChartWidget* chartWidget() const { return _chart; }
    // Width to height of the chart by the window's width class.
    double getChartRatio() const;

    void _onMore();
    // The home period decides whether the card shows and with which code.
    static void rebuildParams();
    // Whether the card shows: not for a period without today, nor when hidden.
    static bool isShown();
    // Whether the list that holds the card shows it at all (logged out
    // with no bills it does not): a card its list has put away never shows
    // itself when its week loads again.
    void setHostShows(bool shows);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();

    QLabel* _title = nullptr;
    QLabel* _total = nullptr;
    QToolButton* _more = nullptr;
    QVBoxLayout* _chartBox = nullptr;
    WeeklyChartWidget* _chart = nullptr;
    QLabel* _chartError = nullptr;
    int _paramListener = 0;
    int _dataListener = 0;
    int _timeListener = 0;
    bool _hostShows = true;
};

// The settings of the weekly card: the week (or none) and the data type.
class WeeklyEntrySettingSheet : public QWidget {
    Q_OBJECT
public:
    WeeklyEntrySettingSheet(int code, std::function<void(int code)> onResult, QWidget* parent = nullptr);
    int rangeIndex() const { return _rangeIndex; }
    int typeIndex() const { return _typeIndex; }
    SwitchButton* rangeSwitch() const { return _range; }
    SwitchButton* typeSwitch() const { return _type; }
    QWidget* typeRow() const { return _typeRow; }
    void _onConfirm();
    // The code of a choice.
    static int codeOf(int rangeIndex, int typeIndex);

private:
    int _rangeIndex = 0;
    int _typeIndex = 0;
    std::function<void(int)> _onResult;
    SwitchButton* _range = nullptr;
    SwitchButton* _type = nullptr;
    QWidget* _typeRow = nullptr;
};
