/*
 * Paints month and year cells and supplies the year rows for item views. The year cell exists
 * twice, as a button and as a row that ZTYearItemDelegate paints, and both go through
 * ZTDatePickerItemYearWidget::paintCell(), so they look alike. The model turns a row into a year
 * by counting down from the newest, and hands the selected and disabled states to the delegate
 * through its own roles. Changing either state emits dataChanged, which makes the views repaint.
 */
#include "ui/widget/zt_date_picker_item_widget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Pressed and focused are independent and may both show: the tint lies below and the dotted ring
// on top. The ring sits 1.5 pixels further in, so its radius drops from 8 to 7 to follow the outer
// corner.
void paintPickerItemPress(QPainter& painter, const QRectF& rect, bool pressed, bool focused) {
    if (pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(base::withOpacity(base::theme().colorScheme.onSurface, 0.1));
        painter.drawRoundedRect(rect, 8, 8);
    }
    if (focused) {
        painter.setPen(QPen(base::theme().colorScheme.secondary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
    }
}

}  // namespace

ZTDatePickerItemMonthWidget::ZTDatePickerItemMonthWidget(bool selected, const QString& text, QWidget* parent)
    : QAbstractButton(parent), _selected(selected) {
    setText(text);
    setObjectName(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ZTDatePickerItemMonthWidget::setSelected(bool selected) {
    // An unchanged value returns early and costs no repaint.
    if (_selected == selected) return;
    _selected = selected;
    update();
}

void ZTDatePickerItemMonthWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintPickerItemPress(painter, box, isDown(), hasFocus());
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(_selected ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(_selected ? theme.colorScheme.secondary : base::withOpacity(theme.colorScheme.onSurface, 0.87));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void ZTDatePickerItemMonthWidget::keyPressEvent(QKeyEvent* event) {
    // QAbstractButton already handles Space; Return and Enter are turned into the same click here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

ZTDatePickerItemYearWidget::ZTDatePickerItemYearWidget(bool selected, bool disabled, const QString& text, QWidget* parent)
    : QAbstractButton(parent), _selected(selected) {
    setText(text);
    setObjectName(text);
    setEnabled(!disabled);
    // A disabled year is left out of the tab order and keeps the normal cursor.
    setFocusPolicy(disabled ? Qt::NoFocus : Qt::StrongFocus);
    if (!disabled) setCursor(Qt::PointingHandCursor);
}

// All state comes in as arguments because item views call this without any cell widget. The
// painter then belongs to the view and is used for further rows, so every change made here is
// undone by save() and restore(). The fill and outline use the inset box, while the text is
// centred in the full rectangle.
void ZTDatePickerItemYearWidget::paintCell(QPainter& painter, const QRectF& rect, const QString& text, bool selected,
                                           bool disabled, bool pressed, bool focused) {
    const ThemeData& theme = base::theme();
    const QColor accent = theme.colorScheme.secondary;
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        painter.setPen(QPen(accent, 1));
        painter.setBrush(base::withOpacity(accent, 0.2));
        painter.drawRoundedRect(box, 8, 8);
    }
    // A disabled cell shows neither press nor focus, but it can still carry the selected frame.
    if (!disabled) paintPickerItemPress(painter, box, pressed, focused);
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    const QColor onSurface = theme.colorScheme.onSurface;
    painter.setPen(selected ? accent : base::withOpacity(onSurface, disabled ? 0.38 : 0.87));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void ZTDatePickerItemYearWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    paintCell(painter, QRectF(rect()), text(), _selected, !isEnabled(), isDown(), hasFocus());
}

// An oldest year later than the newest is pulled down to it, so there is at least one row: 2024
// and 2030 give the single year 2024. The enabled range starts as the full, already corrected
// range; this relies on the years being declared before it in the class.
ZTYearListModel::ZTYearListModel(int newestYear, int oldestYear, QObject* parent)
    : QAbstractListModel(parent), _newest(newestYear), _oldest(std::min(oldestYear, newestYear)),
      _firstEnabled(_oldest), _lastEnabled(_newest) {}

// The list is flat, so a valid parent has no children. The years 2024 down to 2020 make 5 rows.
int ZTYearListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _newest - _oldest + 1; }

QVariant ZTYearListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int year = yearAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return QString::number(year);
    case YearRole: return year;
    case SelectedRole: return year == _selected;
    case DisabledRole: return year < _firstEnabled || year > _lastEnabled;
    default: return {};
    }
}

void ZTYearListModel::setSelectedYear(int year) {
    if (year == _selected) return;
    const int before = _selected;
    // Stored before the signals go out, so a view that reads data() in response gets the new
    // state.
    _selected = year;
    for (const int changed : {before, year}) {
        const int row = rowOf(changed);
        // A year outside the list has no row to repaint. The initial -1 is such a case: with 2024
        // as the newest year it maps to row 2025, past the end.
        if (row >= 0 && row < rowCount()) Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

void ZTYearListModel::setEnabledRange(int first, int last) {
    _firstEnabled = first;
    _lastEnabled = last;
    // The selected year is not touched here, even when it falls outside the new range.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {DisabledRole});
}

void ZTYearItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The top inset is taken off above only, so a row 52 high with an inset of 12 leaves a cell 40
    // high at the bottom of the row.
    const QRectF cell = QRectF(option.rect).adjusted(_sideInset, _topInset, -_sideInset, 0);
    const bool pressed = (option.state & QStyle::State_Sunken) != 0;
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    ZTDatePickerItemYearWidget::paintCell(*painter, cell, index.data(Qt::DisplayRole).toString(),
                                          index.data(ZTYearListModel::SelectedRole).toBool(),
                                          index.data(ZTYearListModel::DisabledRole).toBool(), pressed, focused);
}

QSize ZTYearItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return _size; }
