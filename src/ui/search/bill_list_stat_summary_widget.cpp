/*
 * Draws a card that sums up a bill list: a header with title, count and sort button above a grid
 * of figures. setList() is the entry for new data; it fills the cells through _getSummaryText(),
 * which ends in _layoutCells(), and a resize runs the layout step again. The height reported to
 * the parent layout is computed separately in heightForWidth(), so its arithmetic has to match
 * what _layoutCells() sets. An empty list hides the card and reports a height of 0.
 */
#include "ui/search/bill_list_stat_summary_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "bean/billlist/abs_range_bill_list.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "search/bill_list_stat_summary.h"
#include "ui/base/language_applier.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kSummaryMargin = 12;
constexpr int kSummaryPadding = 12;
constexpr int kSummaryHeader = 24;
constexpr int kSummaryDivider = 24;

// The sort icon: three bars shortening downwards (newest first) or growing.
QPixmap summarySortPicture(bool descending, const QColor& color) {
    // 40 device pixels at a ratio of 2 make a picture of 20 by 20 logical pixels, the icon size
    // set on the button; the coordinates below are logical.
    QPixmap picture(40, 40);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    const int lengths[3] = {16, 11, 6};
    for (int i = 0; i < 3; ++i) {
        // Ascending reads the lengths from the end: the bars are 16, 11, 6 when descending and 6,
        // 11, 16 otherwise, at heights 5, 10 and 15.
        const int length = descending ? lengths[i] : lengths[2 - i];
        const double y = 5 + i * 5;
        p.drawLine(QPointF(2, y), QPointF(2 + length, y));
    }
    return picture;
}

}  // namespace

BillListStatSummaryWidget::BillListStatSummaryWidget(const QString& title, bool showCounts,
                                                     std::function<void()> sortAction, QWidget* parent)
    : QWidget(parent), _showCounts(showCounts) {
    setObjectName(QStringLiteral("BillListStatSummaryWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kSummaryMargin, kSummaryMargin, kSummaryMargin, 0);
    outer->setSpacing(0);
    _card = new QWidget(this);
    outer->addWidget(_card);
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(kSummaryPadding, kSummaryPadding, kSummaryPadding, kSummaryPadding);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    _title = new QLabel(title);
    _title->setTextFormat(Qt::PlainText);
    _count = new QLabel;
    _sort = new QToolButton;
    _sort->setObjectName(QStringLiteral("SummarySort"));
    _sort->setAutoRaise(true);
    _sort->setCursor(Qt::PointingHandCursor);
    _sort->setFixedSize(24, 24);
    _sort->setIconSize(QSize(20, 20));
    _sort->setAccessibleName(S::current().sort_by_time());
    _sort->setToolTip(S::current().sort_by_time());
    // The action is moved into the connection, which is its only holder from here on; an empty one
    // makes the click do nothing.
    connect(_sort, &QToolButton::clicked, this, [sortAction = std::move(sortAction)] {
        if (sortAction) sortAction();
    });
    header->addWidget(_title, 1);
    header->addWidget(_count);
    header->addWidget(_sort);
    column->addLayout(header);
    column->addSpacing(kSummaryDivider);

    _grid = new QWidget;
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setHorizontalSpacing(8);
    _gridLayout->setVerticalSpacing(8);
    column->addWidget(_grid);

    base::followTheme(this, [this] {
        const ThemeData& t = base::theme();
        base::styleLabel(_title, 15, 700, t.textMain);
        base::styleLabel(_count, 13, 0, t.textSubtitle);
        _paintSortIcon();
        update();
    });
    // The count and the cells' labels and sums are composed from the
    // catalog and the locale's number marks: made again from the list.
    followLanguage(this, [this] { setList(_list); });
    // Fixed vertically, so the parent layout gives the height the hints ask for and does not
    // stretch the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Begins in the empty state, with the card hidden, until the owner passes a list.
    setList(nullptr);
}

void BillListStatSummaryWidget::setSortDescending(bool descending) {
    _descending = descending;
    _paintSortIcon();
}

void BillListStatSummaryWidget::_paintSortIcon() {
    _sort->setIcon(QIcon(summarySortPicture(_descending, base::theme().textMain)));
}

// Keeps the pointer and not a copy. A language change passes the same pointer in again, so the
// list must live until another list or null is set. With null or no bills the old texts stay in
// the hidden card.
void BillListStatSummaryWidget::setList(const RangeBillListBase* list) {
    _list = list;
    _empty = !list || list->billCount() == 0;
    _card->setVisible(!_empty);
    if (!_empty) {
        _count->setText(bill_list_summary::countText(list->billCount()));
        _getSummaryText();
    }
    // The height switches between 0 and the full card, or changes with the number of cells, so the
    // parent layout has to ask again.
    updateGeometry();
    update();
}

// Dereferences _list, so it may run only for a list that is not empty, as setList() ensures.
void BillListStatSummaryWidget::_getSummaryText() {
    // The cells there show the new texts; only a change in their number
    // makes or removes cells, so a new result repaints the same widgets.
    const QList<bill_list_summary::Cell> cells = bill_list_summary::cells(*_list, _showCounts);
    while (_cells.size() > cells.size()) delete _cells.takeLast();
    // Existing cells take new texts and the rest are created. Going from 3 cells to 5, cells 0 to
    // 2 are reused and 3 and 4 are new.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i < _cells.size()) {
            _cells[i]->setTexts(cells[i].label, cells[i].value);
        } else {
            _cells.append(new StatTopItemsCellWidget(cells[i].label, cells[i].value, {}, _grid));
        }
    }
    _layoutCells();
}

// Places the cells anew for the current width. Deleting the taken layout items removes only the
// placement; the cell widgets belong to _grid and live on.
void BillListStatSummaryWidget::_layoutCells() {
    const auto [columns, ratio] = ResponsiveExt::getGridItemColumnAndRatio(this);
    _columns = columns;
    _ratio = ratio;
    while (_gridLayout->count() > 0) delete _gridLayout->takeAt(0);
    // Fills row by row: with 3 columns, cell 4 lands in row 1, column 1.
    for (int i = 0; i < _cells.size(); ++i) _gridLayout->addWidget(_cells[i], i / _columns, i % _columns);
    // Goes past the columns in use to set their stretch back to 0; otherwise columns left from a
    // wider arrangement would keep taking up width.
    for (int c = 0; c < 6; ++c) _gridLayout->setColumnStretch(c, c < _columns ? 1 : 0);
    // Rounds up, so 7 cells in 3 columns need 3 rows.
    const int rows = (int(_cells.size()) + _columns - 1) / _columns;
    // The margins and paddings take 48 px from the width. At 400 px with 2 columns and a ratio of
    // 3.0 that is 352 / 2 = 176, then 176 / 3.0 cut to 58; narrower cells stop at 44 px.
    const int cellHeight = std::max(44, int(((width() - 2 * (kSummaryMargin + kSummaryPadding)) / std::max(1, _columns)) / _ratio));
    for (StatTopItemsCellWidget* cell : _cells) cell->setFixedHeight(cellHeight);
    _grid->setFixedHeight(rows * cellHeight + std::max(0, rows - 1) * _gridLayout->verticalSpacing());
}

// Repeats the sums of _layoutCells() for a width not yet applied; change both together, including
// the 8 here, which is the grid's vertical spacing. For 3 cells at 400 px, with 2 columns and a
// ratio of 3.0, it gives 12 + 24 + 24 + 24 + 2 * 58 + 8 = 208.
int BillListStatSummaryWidget::heightForWidth(int width) const {
    if (_empty) return 0;
    const auto [columns, ratio] = ResponsiveExt::getGridItemColumnAndRatio(this);
    const int rows = (int(_cells.size()) + columns - 1) / columns;
    const int cellHeight = std::max(44, int(((width - 2 * (kSummaryMargin + kSummaryPadding)) / std::max(1, columns)) / ratio));
    return kSummaryMargin + 2 * kSummaryPadding + kSummaryHeader + kSummaryDivider + rows * cellHeight +
           std::max(0, rows - 1) * 8;
}

QSize BillListStatSummaryWidget::sizeHint() const {
    // Before the first layout pass there may be no width yet, so 400 stands in for it.
    const int w = width() > 0 ? width() : 400;
    return QSize(w, heightForWidth(w));
}

void BillListStatSummaryWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both the number of columns and the cell height can change with the size. An empty card has
    // nothing to place.
    if (!_empty) _layoutCells();
}

// The card's background is painted by this widget at the card's geometry; children paint later, so
// the labels come out on top.
void BillListStatSummaryWidget::paintEvent(QPaintEvent*) {
    if (_empty) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(base::theme().cardColor);
    p.drawRoundedRect(QRectF(_card->geometry()), 8, 8);
    // The divider in the middle of its 24 px.
    const int y = _card->geometry().top() + kSummaryPadding + kSummaryHeader + kSummaryDivider / 2;
    p.setPen(QPen(base::theme().dividerColor, 0.5));
    p.drawLine(QPointF(_card->geometry().left() + kSummaryPadding, y),
               QPointF(_card->geometry().right() - kSummaryPadding, y));
}
