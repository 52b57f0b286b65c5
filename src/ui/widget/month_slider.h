#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "bean/filter/date_filter.h"

class QListView;

// The chips of the month slider: for each of the last twelve years, newest
// first, the year and then its months from the newest down to January.
class MonthSliderModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1 };

    explicit MonthSliderModel(QObject* parent = nullptr);
    // The list as of today's date (taken from the program clock).
    static QList<DateFilter> buildChips(const QDate& today);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const QList<DateFilter>& chips() const { return _chips; }
    // The chip label: the year alone, or the year and month.
    static QString chipLabel(const DateFilter& chip);
    void setCurrent(const DateFilter& filter);

private:
    QList<DateFilter> _chips;
    DateFilter _current;
};

// A row of year and month chips that reads and sets the single-category
// statistics period (CategoryDateProvider). A tap on another chip sets it;
// the selected chip is the one whose year and month equal the period's.
class MonthSlider : public QWidget {
    Q_OBJECT
public:
    explicit MonthSlider(QWidget* parent = nullptr);
    ~MonthSlider() override;

    MonthSliderModel* model() const { return _model; }
    QListView* list() const { return _list; }
    void tapChip(int row);

private:
    MonthSliderModel* _model;
    QListView* _list;
    int _listener = 0;
};

// The previous (left) or next (right) arrow of the statistics date bar.
class MonthSwitchArrowButton : public QToolButton {
    Q_OBJECT
public:
    MonthSwitchArrowButton(bool left, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _left;
};
