/*
 * Shows twelve month cells, six to a row, under the month bar. On a data change reload fetches the
 * month groups and asks the grid to repaint; the grid holds no figures and gets each cell's texts
 * from cellTexts while it paints. syncHeight and cellRect work out the cell width by the same
 * formula, so the fixed height fits the cells drawn.
 */
#include "ui/home/dashboard/calendar_dashboard_month.h"

#include <QDateTime>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "ui/widget/amount_label.h"
#include "bean/billlist/abs_bill_group.h"
#include "home/home_data_provider.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "ui/home/calendar/dashboard_calendar_header_view.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_time_extension.h"

namespace {

constexpr int kMonthGridGap = 6;
constexpr int kMonthGridPad = 8;

}  // namespace

CalendarDashBoardMonth::CalendarDashBoardMonth(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CalendarDashBoardMonth"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new DashBoardCalendarHeaderView(this);
    _grid = new CalendarMonthGridView(this);
    column->addWidget(_header);
    column->addWidget(_grid);
    QPointer<CalendarDashBoardMonth> self(this);
    _dataListener = homeDataProvider().addListener([self] {
        if (self) self->reload();
    });
    // The first fill, as the listener serves later changes. It touches _grid, which must exist by
    // now.
    reload();
}

// Without this the provider would keep a dead listener for each calendar ever built.
CalendarDashBoardMonth::~CalendarDashBoardMonth() { homeDataProvider().removeListener(_dataListener); }

void CalendarDashBoardMonth::reload() {
    _groups = calendar_dashboard::monthGroupsOf(homeDataProvider().value());
    _grid->update();
}

QStringList CalendarDashBoardMonth::cellTexts(int month) const {
    const auto it = _groups.constFind(month);
    // A month without a group shows amounts of 0 and keeps its cell.
    const double spend = it == _groups.constEnd() ? 0 : it.value()->getTotalSpend();
    const double income = it == _groups.constEnd() ? 0 : it.value()->getTotalIncome();
    // Year, day and time are fixed, so just the month differs between the cells' names.
    const QString name = DateTimeExtension::formattedMonthShort(QDateTime(QDate(2000, month, 1), QTime(0, 0)));
    return {name, calendar_dashboard::plainDecimal(spend), calendar_dashboard::plainDecimal(income)};
}

CalendarMonthGridView::CalendarMonthGridView(CalendarDashBoardMonth* calendar) : QWidget(calendar), _calendar(calendar) {
    setObjectName(QStringLiteral("CalendarMonthGridView"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A theme changes the colours and not the sizes, so a repaint is enough.
    base::followTheme(this, [this] { update(); });
    syncHeight();
}

void CalendarMonthGridView::syncHeight() {
    // Six columns have five gaps between them and a pad at each side: a width of 358 gives (358 -
    // 16 - 30) / 6 = 52. cellRect must use the same formula.
    const double cellWidth = (width() - 2 * kMonthGridPad - 5 * kMonthGridGap) / 6.0;
    // Below a width of 46 the cell width turns negative, so at least 1 is used. Rounding up leaves
    // room for both rows.
    const int cellHeight = int(std::ceil(std::max(1.0, cellWidth) / CalendarDashBoardMonth::kCellRatio));
    const int wanted = 2 * kMonthGridPad + 2 * cellHeight + kMonthGridGap;
    // setFixedHeight can come back here through resizeEvent; with the width unchanged the second
    // pass finds the same height and stops. The minimum is tested too, because a height that
    // happens to match is not fixed yet.
    if (wanted != height() || minimumHeight() != wanted) setFixedHeight(wanted);
}

void CalendarMonthGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncHeight();
}

QRect CalendarMonthGridView::cellRect(int month) const {
    const double cellWidth = (width() - 2 * kMonthGridPad - 5 * kMonthGridGap) / 6.0;
    const double cellHeight = cellWidth / CalendarDashBoardMonth::kCellRatio;
    // Months count from 1 and cells from 0: month 8 is index 7, so column 1 of row 1, the second
    // cell of the lower row.
    const int index = month - 1;
    const int col = index % 6;
    const int row = index / 6;
    // toAlignedRect grows the cell outwards to whole pixels, so neighbours may differ by a pixel
    // in size.
    return QRectF(kMonthGridPad + col * (cellWidth + kMonthGridGap), kMonthGridPad + row * (cellHeight + kMonthGridGap),
                  cellWidth, cellHeight)
        .toAlignedRect();
}

void CalendarMonthGridView::paintEvent(QPaintEvent*) {
    const ThemeData& theme = base::theme();
    const bool dark = base::isDarkTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::Bold);
    QFont valueFont = font();
    valueFont.setPixelSize(10);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics valueMetrics(valueFont);
    const QColor spendColor = base::getBillColor(0, dark, theme.textMain);
    const QColor incomeColor = base::getBillColor(1, dark, theme.textMain);
    for (int month = 1; month <= 12; ++month) {
        const QRect r = cellRect(month);
        painter.setPen(Qt::NoPen);
        painter.setBrush(base::withOpacity(theme.hintColor, 0.08));
        painter.drawRoundedRect(QRectF(r), 8, 8);
        const QStringList texts = _calendar->cellTexts(month);
        // The name, a gap of 4 and the two amount lines are centred as one block. In a low cell
        // the block starts 2 below the top: a height of 60 with a block of 50 gives 5, with a
        // block of 58 it gives 2.
        const int block = nameMetrics.height() + 4 + 2 * valueMetrics.height();
        int y = r.top() + std::max(2, (r.height() - block) / 2);
        painter.setFont(nameFont);
        painter.setPen(theme.textMain);
        // The name may be shortened with an ellipsis, unlike the amounts, which get a smaller
        // font.
        painter.drawText(QRect(r.left(), y, r.width(), nameMetrics.height()), Qt::AlignCenter,
                         nameMetrics.elidedText(texts.at(0), Qt::ElideRight, r.width() - 4));
        y += nameMetrics.height() + 4;
        // The month's amounts whole, smaller in a narrow cell, never cut.
        painter.setFont(AmountLabel::fitted(valueFont, texts.at(1), r.width() - 4));
        painter.setPen(spendColor);
        painter.drawText(QRect(r.left(), y, r.width(), valueMetrics.height()), Qt::AlignCenter | Qt::TextSingleLine,
                         texts.at(1));
        y += valueMetrics.height();
        // Fitted apart from the spending, so the two amounts may differ in size. The line height
        // stays that of valueFont, which keeps the rows level from cell to cell.
        painter.setFont(AmountLabel::fitted(valueFont, texts.at(2), r.width() - 4));
        painter.setPen(incomeColor);
        painter.drawText(QRect(r.left(), y, r.width(), valueMetrics.height()), Qt::AlignCenter | Qt::TextSingleLine,
                         texts.at(2));
    }
}
