/*
 * Builds a two-pane chooser and turns taps into a date filter. Year clicks and row keys both end
 * in tapYear, which moves the highlight and marks the month cells again; a month tap hands the
 * highlighted year and that month to the callback. The year and month given at construction stay
 * unchanged and decide which cell is marked. Columns, padding and height are worked out in one
 * method, run at construction and again at each show.
 */
#include "ui/widget/zt_month_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/widget/zt_date_picker_item_widget.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_widget_support.h"

ZTMonthPicker::ZTMonthPicker(int minYear, int maxYear, int year, int month,
                             std::function<void(const DateFilter&)> onSelected, QWidget* parent)
    : QWidget(parent), _maxYear(maxYear), _year(year), _month(month), _highlighted(year), _onSelectedFn(std::move(onSelected)) {
    setObjectName(QStringLiteral("ZTMonthPicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The lower bound is capped at maxYear, so a larger minYear cannot reverse the range.
    _model = new ZTYearListModel(maxYear, std::min(minYear, maxYear), this);
    _model->setSelectedYear(year);
    _delegate = new ZTYearItemDelegate(12, this);
    _yearBox = new QWidget(this);
    auto* yearColumn = new QVBoxLayout(_yearBox);
    yearColumn->setContentsMargins(0, 0, 0, 0);
    _years = new QListView(_yearBox);
    yearColumn->addWidget(_years);
    _years->setObjectName(QStringLiteral("ZTMonthPickerYears"));
    _years->setModel(_model);
    _years->setItemDelegate(_delegate);
    _years->setUniformItemSizes(true);
    _years->setFrameShape(QFrame::NoFrame);
    _years->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _years->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _years->setSelectionMode(QAbstractItemView::NoSelection);
    _years->viewport()->setAutoFillBackground(false);
    _years->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _years->setCursor(Qt::PointingHandCursor);
    // A year below 1 means no year is set, so no row is made current.
    if (year >= 1) _years->setCurrentIndex(_model->index(_model->rowOf(year)));
    connect(_years, &QListView::clicked, this, [this](const QModelIndex& index) { tapYear(_model->yearAt(index.row())); });
    installRowActivationKeys(_years, [this](int r) { tapYear(_model->yearAt(r)); });
    row->addWidget(_yearBox, 1);
    _line = new QWidget(this);
    _line->setFixedWidth(1);
    _line->setAutoFillBackground(true);
    row->addWidget(_line);
    _monthArea = new QScrollArea(this);
    _monthArea->setFrameShape(QFrame::NoFrame);
    _monthArea->setWidgetResizable(true);
    _monthArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _monthArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Made without a parent because QScrollArea::setWidget takes ownership of it below.
    _monthBox = new QWidget();
    _monthBox->setAutoFillBackground(false);
    _grid = new QGridLayout(_monthBox);
    _grid->setVerticalSpacing(0);
    const S& s = S::current();
    for (int n = 1; n <= 12; ++n) {
        auto* cell = new ZTDatePickerItemMonthWidget(false, QString::number(n) + s.common_month(), _monthBox);
        cell->setFixedHeight(kRowHeight - _padding);
        connect(cell, &ZTDatePickerItemMonthWidget::clicked, this, [this, n] { _onSelected(n); });
        _cells.append(cell);
    }
    _monthArea->setWidget(_monthBox);
    _monthArea->viewport()->setAutoFillBackground(false);
    row->addWidget(_monthArea, 2);
    // This call needs the cells, and the next one also the grid, the delegate and the list, so
    // both wait until everything is built.
    _markMonths();
    _applyWindowClass();
    base::followTheme(this, [this] {
        QPalette palette = _line->palette();
        palette.setColor(QPalette::Window, base::theme().dividerColor);
        _line->setPalette(palette);
    });
}

// With maxYear 2025, the year 2015 gives (10 - 4) * 52 = 312, while 2023 gives a negative product
// that becomes 0.
int ZTMonthPicker::scrollOffsetForYear(int maxYear, int year) {
    return year >= 1 ? std::max(0, (maxYear - year - 4) * kRowHeight) : 0;
}

// A small phone gets 3 columns in 4 rows, 4 * 52 = 208 high; otherwise 2 columns in 6 rows, 312
// high. Either way the height equals that of the rows the twelve months need.
void ZTMonthPicker::_applyWindowClass() {
    const bool small = Responsive::isSmallPhone(this);
    _columns = small ? 3 : 2;
    _padding = small ? 8 : 16;
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Index 1 is the dividing line, which keeps its fixed width, so only the panes at 0 and 2
    // share the space.
    row->setStretch(0, small ? 2 : 1);
    row->setStretch(2, small ? 5 : 2);
    setFixedHeight((small ? 4 : 6) * kRowHeight);
    _delegate->setItemSize(QSize(std::max(1, _years->viewport()->width()), kRowHeight));
    _yearBox->layout()->setContentsMargins(_padding, 0, _padding, 0);
    _grid->setContentsMargins(_padding, 0, _padding, 0);
    _grid->setHorizontalSpacing(_padding);
    // All cells leave the grid first, since a changed column count gives them new positions.
    for (int i = 0; i < _cells.size(); ++i) {
        _grid->removeWidget(_cells.at(i));
        _cells.at(i)->setContentsMargins(0, 0, 0, 0);
    }
    // Each cell has the side padding of space above it, in a 52-high row.
    for (int i = 0; i < _cells.size(); ++i) {
        // The cell is 52 - 16 = 36 high, or 44 with the small padding.
        _cells.at(i)->setFixedHeight(kRowHeight - _padding);
        _grid->addWidget(_cells.at(i), i / _columns, i % _columns);
    }
    // The row count is rounded up: 14 / 3 gives 4 and 13 / 2 gives 6.
    for (int r = 0; r < (12 + _columns - 1) / _columns; ++r) _grid->setRowMinimumHeight(r, kRowHeight);
    _grid->setAlignment(Qt::AlignTop);
    for (auto* cell : _cells) _grid->setAlignment(cell, Qt::AlignBottom);
    // The delegate's item size may have changed, so the list has to lay out its rows again.
    _years->doItemsLayout();
}

void ZTMonthPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _applyWindowClass();
    // Only the first show scrolls to the year; later shows keep the position the user left. The
    // scroll bar clamps values to its range, so the rows are laid out before this.
    if (!_scrolled) {
        _scrolled = true;
        _years->verticalScrollBar()->setValue(scrollOffsetForYear(_maxYear, _year));
    }
}

void ZTMonthPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _delegate->setItemSize(QSize(std::max(1, _years->viewport()->width()), kRowHeight));
    _years->doItemsLayout();
}

void ZTMonthPicker::tapYear(int year) {
    // Years newer than the list and rows past its end are both refused, which leaves the highlight
    // as it was.
    if (year > _maxYear || _model->rowOf(year) >= _model->rowCount()) return;
    _highlighted = year;
    _model->setSelectedYear(year);
    _markMonths();
}

void ZTMonthPicker::_markMonths() {
    // Cell n sits at index n - 1. With another year highlighted no cell is marked, and going back
    // to the original year marks its month again.
    for (int n = 1; n <= _cells.size(); ++n) _cells.at(n - 1)->setSelected(_highlighted == _year && n == _month);
}

void ZTMonthPicker::_onSelected(int month) {
    // An empty std::function would throw when called, so a picker without a callback ignores the
    // tap.
    if (_onSelectedFn) _onSelectedFn(DateFilter::create(_highlighted, month));
}
