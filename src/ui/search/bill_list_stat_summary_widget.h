#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;
class QToolButton;
class RangeBillListBase;
class StatTopItemsCellWidget;

// The summary card over a filtered bill list: the title, the number of
// bills and the sort icon in the header, and under a divider the grid of
// sums (expense, income and balance always, every other kind only when
// above 0), as many columns as the window's width gives. Without bills it
// takes no space.
class BillListStatSummaryWidget : public QWidget {
    Q_OBJECT
public:
    BillListStatSummaryWidget(const QString& title, bool showCounts, std::function<void()> sortAction,
                              QWidget* parent = nullptr);

    // Shows the list as it stands (none: no card).
    void setList(const RangeBillListBase* list);
    // The descending or the ascending sort icon.
    void setSortDescending(bool descending);
    bool sortDescending() const { return _descending; }
    bool isEmptyCard() const { return _empty; }

    QLabel* titleLabel() const { return _title; }
    QLabel* countLabel() const { return _count; }
    QToolButton* sortButton() const { return _sort; }
    const QList<StatTopItemsCellWidget*>& cells() const { return _cells; }
    int columns() const { return _columns; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _getSummaryText();
    void _layoutCells();
    void _paintSortIcon();

    bool _showCounts;
    bool _descending = true;
    bool _empty = true;
    int _columns = 2;
    double _ratio = 3.0;
    const RangeBillListBase* _list = nullptr;
    QLabel* _title;
    QLabel* _count;
    QToolButton* _sort;
    QWidget* _card;
    QWidget* _grid;
    QGridLayout* _gridLayout;
    QList<StatTopItemsCellWidget*> _cells;
};
