#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "bean/book_config.h"

class Book;
class OptionItem;
class QLabel;

// The display-mode rows of the month dialog: the current book's period
// (Monthly, Annual or All Time) and, for months, the day a month starts.
// A tap on the mode row steps Monthly, Annual, All Time, Monthly and
// reports the new configuration; nothing is saved here.
class MonthPickerRangeLayout : public QWidget {
    Q_OBJECT
public:
    explicit MonthPickerRangeLayout(std::function<void(const BookConfig&)> onChanged, QWidget* parent = nullptr);

    // The configuration after `config` in the mode cycle (a month range,
    // none included, becomes annual; a quarter annual; annual all time;
    // all time monthly with the start day 1).
    static BookConfig nextConfig(const std::optional<BookConfig>& config);
    // "All Time", "Annual", "Quarterly" or "Monthly".
    static QString modeValue(const std::optional<BookConfig>& config);
    // True for none, an empty range and custom month starts.
    static bool isMonth(const std::optional<BookConfig>& config);

    // How the book editor opens for the month-start row; without one the
    // row only closes the dialog.
    using BookEditorOpener = std::function<void(QWidget* context, const Book& book)>;
    static void setBookEditorOpener(BookEditorOpener opener);

    const std::optional<BookConfig>& config() const { return _config; }
    // Shows a configuration without reporting it (the mode of the period on
    // view, where the book's stored range says otherwise).
    void showConfig(const std::optional<BookConfig>& config);
    OptionItem* modeRow() const { return _modeRow; }
    OptionItem* monthStartRow() const { return _startRow; }
    void switchMode();

private:
    void _refresh();
    void _openBookEditor();

    std::function<void(const BookConfig&)> _onChanged;
    std::optional<BookConfig> _config;
    OptionItem* _modeRow;
    OptionItem* _startRow;
    QLabel* _modeValue;
    QLabel* _startValue;
};
