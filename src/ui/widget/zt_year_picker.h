#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>

class QListView;
class ZTYearItemDelegate;
class ZTYearListModel;

// The year chooser: the years of lastDate down to firstDate in a grid of
// three columns, six rows high. A tap reports the 1st of the initial date's
// month in the tapped year, at 00:00.
class ZTYearPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kSmallRowHeight = 38;
    static constexpr int kRowSpacing = 16;

    ZTYearPicker(const QDateTime& firstDate, const QDateTime& lastDate, const QDateTime& selectedDate,
                 std::function<void(const QDateTime&)> onChanged, QWidget* parent = nullptr);

    // The offset that puts the year's row two rows below the top, for lists
    // of more than 17 years; 0 otherwise (and never below 0).
    static int scrollOffsetForYear(int firstYear, int lastYear, int year, int rowHeight = kRowHeight);

    // Moves the selection to another date's year and jumps there.
    void setSelectedDate(const QDateTime& selectedDate);
    int rowHeight() const { return _rowHeight; }
    QListView* grid() const { return _grid; }
    ZTYearListModel* model() const { return _model; }
    // As a tap on the year's cell (nothing for a year not listed).
    void tapYear(int year);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _layoutGrid();
    void _jumpTo(int year, int rowHeight);

    int _firstYear;
    int _lastYear;
    QDate _initialDate;
    QDateTime _selectedDate;
    std::function<void(const QDateTime&)> _onChanged;
    int _rowHeight = kRowHeight;
    bool _built = false;
    ZTYearListModel* _model;
    ZTYearItemDelegate* _delegate;
    QListView* _grid;
};
