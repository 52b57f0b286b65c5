#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "bean/stat/time_range_statistics.h"

class QLabel;
class QVBoxLayout;
class QHBoxLayout;
class SwitchButton;
class CategoryStatItemSimpleWidget;
class PieChartView;

// The desktop dashboard's category card: the ring of the spending or income
// categories of the home period beside its top five, and the switch between
// the two sides. The chosen side stays while the card lives, across data
// reloads; it starts on spending.
class CategoryPieChartDashBoard : public QWidget {
    Q_OBJECT
public:
    explicit CategoryPieChartDashBoard(QWidget* parent = nullptr);
    ~CategoryPieChartDashBoard() override;

    int side() const { return _side; }
    void setSide(int side);
    SwitchButton* switchButton() const { return _switch; }
    PieChartView* pie() const { return _pie; }
    // The empty text shown in place of the pie; null when the pie shows.
    QLabel* emptyLabel() const { return _empty; }
    QLabel* topTitle() const { return _topTitle; }
    const QList<CategoryStatItemSimpleWidget*>& topRows() const { return _rows; }
    // The statistics the card shows; none before the first data.
    const std::optional<TimeRangeStatistics>& stats() const { return _stats; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _recompute();
    void _redraw();
    int _contentHeight() const;

    int _side = 0;
    std::optional<TimeRangeStatistics> _stats;
    QWidget* _content = nullptr;
    QHBoxLayout* _contentRow = nullptr;
    SwitchButton* _switch = nullptr;
    PieChartView* _pie = nullptr;
    QLabel* _empty = nullptr;
    QLabel* _topTitle = nullptr;
    QList<CategoryStatItemSimpleWidget*> _rows;
    int _listener = 0;
};
