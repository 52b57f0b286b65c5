#pragma once

#include <QColor>
#include <QList>
#include <QRgb>
#include <QString>
#include <QWidget>
#include <functional>

#include "bean/stat/base_stat.h"
#include "bean/stat/time_range_statistics.h"
#include "ui/chart/pie_chart_view.h"
#include "ui/statistics/stat_detail_row_widget.h"

class QListView;
class StatListView;
class QStandardItemModel;
class QVBoxLayout;
class SwitchButton;

// The category ring: one slice per category statistic, coloured by
// position from the income palette (type 1) or the spending palette, with
// percentage or value labels and the total in the middle. Without
// statistics it is a full grey ring.
class CategoryPieChartWrapperState {
public:
    static const QList<QRgb>& palette(int type);
    static QColor paletteColor(int type, int position);
    // "Food 12.50%" (a share of a total of 0 is 0.00%), or with
    // showValueLabel "Food 120" / "Food 12.50".
    static QString sliceLabel(const QString& name, double value, double total, bool showValueLabel);
    static QList<PieSlice> buildSlices(const QList<CategoryStat>& stats, double total, int type,
                                       bool showValueLabel = false);
    // One grey placeholder slice: the colour of the empty ring.
    static QList<PieSlice> buildEmptySeries();
    // The ring's width: 30 on phones, else 20.
    static int ringWidth(const QObject* context);
    // chartRatio 0: the window's chart ratio.
    static PieChartView* buildCategoryPieChart(QWidget* parent, const QList<CategoryStat>& stats, double total,
                                               int type, double chartRatio = 0, bool showValueLabel = false,
                                               bool withTotal = false);
};

// The category section of the statistics: "Categories", the ring of the
// kind shown with the total in the middle, and the Expense/Income switch
// when both kinds have categories. It keeps no kind of its own: the page
// takes the tapped kind and builds the section again.
class CategoryPieChartWrapper : public QWidget {
    Q_OBJECT
public:
    CategoryPieChartWrapper(bool showSwitch, int type, const TimeRangeStatistics& statistics,
                            std::function<void(int)> onSwitchType, QWidget* parent = nullptr);

    // The palette helpers the other rings and rows share.
    static const QList<QRgb>& palette(int type) { return CategoryPieChartWrapperState::palette(type); }
    static QColor paletteColor(int type, int position) {
        return CategoryPieChartWrapperState::paletteColor(type, position);
    }
    static PieChartView* build(QWidget* parent, const QList<CategoryStat>& stats, double total, int type,
                               double chartRatio = 0, bool showValueLabel = false, bool withTotal = false) {
        return CategoryPieChartWrapperState::buildCategoryPieChart(parent, stats, total, type, chartRatio,
                                                                   showValueLabel, withTotal);
    }

    int type() const { return _type; }
    PieChartView* pie() const { return _pie; }
    SwitchButton* switchButton() const { return _switch; }
    void _onSwitchType(int type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _type;
    std::function<void(int)> _onSwitch;
    PieChartView* _pie;
    SwitchButton* _switch;
};

// The member section of a shared book: "Member Statistics", the ring of the
// members with a value of the kind, the Expense/Income switch (its own,
// starting on Expense) and one row per member with its amount; a row opens
// that member's bills.
class MemberPieChartWrapper : public QWidget {
    Q_OBJECT
public:
    using OnClickMember = std::function<void(const MemberStat&, int type)>;
    MemberPieChartWrapper(const TimeRangeStatistics& statistics, OnClickMember onClickMember,
                          QWidget* parent = nullptr);

    // The style of labels beside a ring: the body text colour, size 10.
    static QColor getPieChartOutsideLabelStyle();
    // Members with a value of the type, as slices of their share of the total.
    static QList<PieSlice> buildMemberSlices(const QList<MemberStat>& members, double total, int type);

    int type() const { return _type; }
    PieChartView* pie() const { return _pie; }
    SwitchButton* switchButton() const { return _switch; }
    QListView* rows() const { return _rows; }
    QStandardItemModel* rowModel() const { return _model; }
    void _onSwitchType(int type);
    void setStatistics(const TimeRangeStatistics& statistics);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();
    PieChartView* _buildMemberPieChart(const QList<MemberStat>& members, double total, int type);

    TimeRangeStatistics _statistics;
    OnClickMember _onClickMember;
    int _type = 0;
    QVBoxLayout* _column;
    PieChartView* _pie = nullptr;
    SwitchButton* _switch;
    QStandardItemModel* _model;
    StatListView* _rows;
};
