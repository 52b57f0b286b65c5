#pragma once

#include <QWidget>
#include <functional>

#include "basics/pair.h"

class QLabel;
class QToolButton;

// A title of a span of years between a left and a right arrow. Each arrow
// steps to the span before or after and reports (start, end); the bounds
// (0 or below: none) keep the span inside them.
class RangeYearSwitchWidget : public QWidget {
    Q_OBJECT
public:
    RangeYearSwitchWidget(std::function<void(const Pair<int, int>&)> callback, int span, int minYear, int maxYear,
                          QWidget* parent = nullptr);

    int startYear() const { return _start; }
    int endYear() const { return _end; }
    QString title() const;
    QToolButton* leftButton() const { return _left; }
    QToolButton* rightButton() const { return _right; }

private:
    void _ensureRange();
    void _goLeft();
    void _goRight();
    void onCallback();
    void _refresh();

    std::function<void(const Pair<int, int>&)> _callback;
    int _span;
    int _minYear;
    int _maxYear;
    int _start = 0;
    int _end = 0;
    QToolButton* _left;
    QLabel* _title;
    QToolButton* _right;
};
