#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "bean/book_config.h"
#include "bean/filter/date_filter.h"

class MonthPickerRangeLayout;
class QPushButton;
class QVBoxLayout;
class ZTMonthPicker;
class ZTYearPicker;

// The month dialog's content: the month chooser, the year chooser or the
// all-time panel, with the current book's display-mode rows above them when
// asked. A choice is reported through the callback (the dialog itself is
// closed by whoever opened it); a display mode changed in the rows is saved
// in the current book, locally and on the server, once a period is chosen.
class ZTYearMonthPicker : public QWidget {
    Q_OBJECT
public:
    enum class Mode { month, year, all };

    ZTYearMonthPicker(bool showRangeConfig, const DateFilter& dateFilter, std::function<void(const DateFilter&)> callback,
                      int minYear, int maxYear, QWidget* parent = nullptr);

    Mode mode() const { return _mode; }
    const DateFilter& curDateFilter() const { return _curDateFilter; }
    MonthPickerRangeLayout* rangeLayout() const { return _rangeLayout; }
    ZTMonthPicker* monthPicker() const { return _monthPicker; }
    ZTYearPicker* yearPicker() const { return _yearPicker; }
    QPushButton* allTimeButton() const { return _allButton; }

private:
    void _onRangeChanged(const BookConfig& config);
    void _buildContent();
    void _callback();
    void _saveBookConfig();

    std::function<void(const DateFilter&)> _callbackFn;
    int _minYear;
    int _maxYear;
    Mode _mode;
    DateFilter _curDateFilter;
    std::optional<BookConfig> _bookConfig;
    bool _rangeChanged = false;
    MonthPickerRangeLayout* _rangeLayout = nullptr;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
    ZTMonthPicker* _monthPicker = nullptr;
    ZTYearPicker* _yearPicker = nullptr;
    QPushButton* _allButton = nullptr;
};
