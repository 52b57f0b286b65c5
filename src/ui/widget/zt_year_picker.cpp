/*
 * Shows the years as a scrolling grid and reports the one chosen. Clicks and activation keys both
 * end in tapYear, which checks the range and calls the callback without moving the selection; the
 * selection changes only through setSelectedDate. Cell width depends on the viewport, so the grid
 * is laid out again on showing, on resizing and from the event filter. The first showing also
 * settles the row height and scrolls to the selected year.
 */
#include "ui/widget/zt_year_picker.h"

#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "responsive/responsive.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_date_picker_item_widget.h"

// The last year is never below the first: dates in 2024 and 2020, given in that order, leave a
// list holding 2024 alone.
ZTYearPicker::ZTYearPicker(const QDateTime& firstDate, const QDateTime& lastDate, const QDateTime& selectedDate,
                           std::function<void(const QDateTime&)> onChanged, QWidget* parent)
    : QWidget(parent), _firstYear(firstDate.date().year()), _lastYear(std::max(firstDate.date().year(), lastDate.date().year())),
      _initialDate(selectedDate.date()), _selectedDate(selectedDate), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("ZTYearPicker"));
    auto* column = new QVBoxLayout(this);
    // 8 here and 8 inside each cell: 16 at the edges and between cells.
    column->setContentsMargins(8, 0, 8, 0);
    _model = new ZTYearListModel(_lastYear, _firstYear, this);
    _model->setEnabledRange(_firstYear, _lastYear);
    _model->setSelectedYear(selectedDate.date().year());
    _delegate = new ZTYearItemDelegate(0, this, kRowSpacing / 2);
    _grid = new QListView(this);
    _grid->setObjectName(QStringLiteral("ZTYearPickerGrid"));
    _grid->setModel(_model);
    _grid->setItemDelegate(_delegate);
    _grid->setViewMode(QListView::IconMode);
    _grid->setFlow(QListView::LeftToRight);
    _grid->setWrapping(true);
    _grid->setMovement(QListView::Static);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setUniformItemSizes(true);
    _grid->setSpacing(0);
    _grid->setFrameShape(QFrame::NoFrame);
    _grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    _grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _grid->viewport()->setAutoFillBackground(false);
    _grid->setCursor(Qt::PointingHandCursor);
    const int selectedRow = _model->rowOf(selectedDate.date().year());
    // The selected year may lie outside the listed range; the grid then starts without a current
    // cell.
    if (selectedRow >= 0 && selectedRow < _model->rowCount()) _grid->setCurrentIndex(_model->index(selectedRow));
    connect(_grid, &QListView::clicked, this, [this](const QModelIndex& index) { tapYear(_model->yearAt(index.row())); });
    installRowActivationKeys(_grid, [this](int r) { tapYear(_model->yearAt(r)); });
    column->addWidget(_grid);
    // The cells follow the viewport's width (which a scroll bar narrows).
    _grid->viewport()->installEventFilter(this);
    setFixedHeight(6 * _rowHeight);
}

int ZTYearPicker::scrollOffsetForYear(int firstYear, int lastYear, int year, int rowHeight) {
    const int count = lastYear - firstYear + 1;
    // Up to 17 years fill at most six rows, which the fixed height shows without scrolling.
    if (count <= 17) return 0;
    // For 2000 to 2024 and the year 2010 at 48 pixels, the row is 14 / 3 = 4 and the offset (4 -
    // 2) * 48 = 96. The year 2022 is in row 0, whose negative result becomes 0.
    return std::max(0, ((lastYear - year) / 3 - 2) * rowHeight);
}

void ZTYearPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later showings keep the row height and the place the user scrolled to.
    if (_built) return;
    _built = true;
    // The row height is set once, by the window class at the first showing;
    // the first jump still uses the standard row height.
    _rowHeight = Responsive::isSmallPhone(this) ? kSmallRowHeight : kRowHeight;
    setFixedHeight(6 * _rowHeight);
    _layoutGrid();
    // The scroll bar clamps a value to its range, so the jump has to follow the layout.
    _jumpTo(_selectedDate.date().year(), kRowHeight);
}

void ZTYearPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutGrid();
}

bool ZTYearPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _grid->viewport() && event->type() == QEvent::Resize) {
        // Has to match the step in _layoutGrid; a resize that leaves it unchanged, such as one in
        // height alone, needs no new layout.
        const int step = std::max(1, (_grid->viewport()->width() - 1) / 3);
        if (_grid->gridSize().width() != step) _layoutGrid();
    }
    return QWidget::eventFilter(watched, event);
}

void ZTYearPicker::_layoutGrid() {
    // Three columns; a cell is a third of the width less its side insets.
    const int step = std::max(1, (_grid->viewport()->width() - 1) / 3);
    // At a width of 361 the step is 120 and three columns take 360, so the third does not wrap.
    // The minimum of 1 covers a viewport without width.
    _delegate->setItemSize(QSize(step, _rowHeight));
    _grid->setGridSize(QSize(step, _rowHeight));
    _grid->doItemsLayout();
}

void ZTYearPicker::_jumpTo(int year, int rowHeight) {
    _grid->verticalScrollBar()->setValue(scrollOffsetForYear(_firstYear, _lastYear, year, rowHeight));
}

void ZTYearPicker::setSelectedDate(const QDateTime& selectedDate) {
    // Another date in the same year changes nothing, not even the scroll position.
    if (selectedDate.date().year() == _selectedDate.date().year()) return;
    _selectedDate = selectedDate;
    _model->setSelectedYear(selectedDate.date().year());
    _jumpTo(selectedDate.date().year(), _rowHeight);
}

void ZTYearPicker::tapYear(int year) {
    if (year < _firstYear || year > _lastYear) return;
    // The month stays that of the date given at construction, even after setSelectedDate. With 15
    // March 2024 there, tapping 2021 reports 1 March 2021; day 1 exists in every month.
    if (_onChanged) _onChanged(QDateTime(QDate(year, _initialDate.month(), 1), QTime(0, 0)));
}
