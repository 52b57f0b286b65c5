#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// The desktop dashboard's bar chart card: spending and income of the home
// period per day (a month), per month (a year) or per month or year (all
// time). Nothing for a period without bills and for a day range.
class DailyBarChartDashBoard : public QWidget {
    Q_OBJECT
public:
    explicit DailyBarChartDashBoard(QWidget* parent = nullptr);
    ~DailyBarChartDashBoard() override;

    // The chart shown now (a HomePageBarChart… widget); null for none.
    QWidget* chartWidget() const { return _chart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();

    QVBoxLayout* _column = nullptr;
    QLabel* _title = nullptr;
    QWidget* _chart = nullptr;
    int _listener = 0;
};
