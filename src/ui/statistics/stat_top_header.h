#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "bean/stat/time_range_statistics.h"
#include "stat/stat_presenter_impl.h"

class QGridLayout;
class QToolButton;
class ShareCardEntryWidget;
class StatPageProviders;

// The centred bold title of a statistics card.
class CommonStatHeaderWidget : public QLabel {
    Q_OBJECT
public:
    explicit CommonStatHeaderWidget(const QString& title, QWidget* parent = nullptr);
};

// One labelled amount: the label over the bold amount, centred. With a tap
// action it sits on the card's option surface and takes clicks, Enter and
// Space; without one it is plain text.
class StatTopItemsCellWidget : public QAbstractButton {
    Q_OBJECT
public:
    StatTopItemsCellWidget(const QString& label, const QString& value, std::function<void()> onTap,
                           QWidget* parent = nullptr);
    QString label() const { return _label; }
    QString value() const { return _value; }
    // Shows other texts in the same cell.
    void setTexts(const QString& label, const QString& value);
    bool tappable() const { return bool(_onTap); }
    QSize sizeHint() const override;
    // Narrower than the hint down to the width of the amount at its
    // smallest: a row of cells fits its card.
    QSize minimumSizeHint() const override;
    // The amount is drawn whole (smaller in a narrow cell, never cut).
    bool valueShownWhole() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont _valueFont() const;

    QString _label;
    QString _value;
    std::function<void()> _onTap;
};

// The summary card of the statistics: "Overviews", a grid of the cells
// that apply (4 columns on desktop widths, 2 on phones, 2 or 4 on
// tablets), and, with more than 4 cells, an arrow row that collapses the
// grid to its first 4 cells. The collapse survives reloads.
class StatTopItemsWidget : public QWidget {
    Q_OBJECT
public:
    using CellAction = std::function<void(const StatTopCell&)>;

    StatTopItemsWidget(std::shared_ptr<StatPageProviders> providers, const TimeRangeStatistics& statistics,
                       CellAction onAction, QWidget* parent = nullptr);

    void refresh(const TimeRangeStatistics& statistics);
    const TimeRangeStatistics& rangeStat() const { return _rangeStat; }
    QList<StatTopItemsCellWidget*> cells() const { return _cellWidgets; }
    bool collapsed() const { return _collapsed; }
    QToolButton* arrowRow() const { return _arrow; }
    ShareCardEntryWidget* shareEntry() const { return _shareEntry; }
    void toggleCollapsed();
    int columns() const { return _columns; }
    // The amount as the card writes it, in the chosen currency's sign.
    QString getValue(double amount) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();
    void _layoutCells();
    int _columnsFor(int width) const;

    std::shared_ptr<StatPageProviders> _providers;
    TimeRangeStatistics _rangeStat;
    CellAction _onAction;
    bool _collapsed = false;
    int _columns = 4;
    QList<StatTopCell> _cells;
    QList<StatTopItemsCellWidget*> _cellWidgets;
    CommonStatHeaderWidget* _title;
    QWidget* _grid;
    QGridLayout* _gridLayout;
    QToolButton* _arrow;
    ShareCardEntryWidget* _shareEntry;
};
