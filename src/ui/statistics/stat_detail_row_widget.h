#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <optional>

#include "bean/filter/currency_filter.h"
#include "bean/stat/time_range_statistics.h"
#include "stat/stat_presenter_impl.h"
#include "ui/statistics/category_stat_widget.h"

// The rows of the statistics list below its cards: the categories of the
// kind shown (CategoryStatWidget), the time table's header
// (DailyStatDetailHeaderLayout) and its rows (StatDetailRowWidget), in the
// order of statListRows.
class StatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowKindRole = Qt::UserRole + 1, RowIndexRole };

    explicit StatListModel(QObject* parent = nullptr);

    using QAbstractListModel::setData;
    void setData(const TimeRangeStatistics& statistics, int kind, const std::optional<CurrencyFilter>& currency);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<StatListRow>& rows() const { return _rows; }
    const TimeRangeStatistics& statistics() const { return _statistics; }
    int kind() const { return _kind; }
    const std::optional<CurrencyFilter>& currency() const { return _currency; }

    // Texts of a row as drawn (tests and accessibility).
    QStringList rowTexts(int row) const;
    // The category row at `row`; none for the other rows.
    std::optional<CategoryStatWidget> categoryRow(int row) const;

private:
    TimeRangeStatistics _statistics;
    int _kind = 0;
    std::optional<CurrencyFilter> _currency;
    QList<StatListRow> _rows;
};

// The time table's row: title, income, spending and balance, right
// aligned; the balance signed and coloured.
class StatDetailRowWidget {
public:
    // An amount of the table: in millions with "M" beyond 1,000,000.
    static QString getValue(double amount, const std::optional<CurrencyFilter>& currency);
    static QStringList texts(const TimeGroupStat& stat, const std::optional<CurrencyFilter>& currency);
};

// The time table's header: its title, then the column labels.
class DailyStatDetailHeaderLayout {
public:
    static QString title(const TimeRangeStatistics& statistics);
    static QStringList columns();
};

class StatListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list view: as tall as its rows (the page scrolls), Enter opens the
// current row.
class StatListView : public QListView {
    Q_OBJECT
public:
    explicit StatListView(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
    void refit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
