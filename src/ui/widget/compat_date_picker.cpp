#include "ui/widget/compat_date_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "ui/base/overlay_route.h"

namespace {

constexpr int kPickerVisibleRows = 5;

void stylePickerTextButton(QPushButton* button, const QColor& color) {
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 10px 16px;"
                                         " font-size: 16px; }"
                                         "QPushButton:pressed { background: %2; }")
                              .arg(ThemeStyle::css(color), ThemeStyle::css(QColor(color.red(), color.green(), color.blue(), 30))));
}

}  // namespace

PickerWheel::PickerWheel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(64);
    setCursor(Qt::OpenHandCursor);
}

void PickerWheel::setItems(const QStringList& items, int current) {
    _items = items;
    _current = std::clamp(current, 0, std::max(0, int(items.size()) - 1));
    update();
}

void PickerWheel::setCurrentIndex(int index) {
    if (_items.isEmpty()) return;
    index = std::clamp(index, 0, int(_items.size()) - 1);
    if (index == _current) return;
    _current = index;
    update();
    Q_EMIT currentIndexChanged(index);
}

int PickerWheel::rowHeight() const { return std::max(fontMetrics().height() + 14, 32); }

QSize PickerWheel::sizeHint() const {
    int width = 48;
    for (const QString& item : _items) width = std::max(width, fontMetrics().horizontalAdvance(item) + 24);
    return QSize(width, rowHeight() * kPickerVisibleRows);
}

void PickerWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const int row = rowHeight();
    const int middle = height() / 2;
    QColor band = theme.hintColor;
    band.setAlphaF(0.12);
    painter.fillRect(QRect(0, middle - row / 2, width(), row), band);
    const QColor text = palette().color(QPalette::WindowText);
    for (int offset = -kPickerVisibleRows / 2; offset <= kPickerVisibleRows / 2; ++offset) {
        const int index = _current + offset;
        if (index < 0 || index >= _items.size()) continue;
        QColor color = offset == 0 ? text : theme.hintColor;
        if (offset != 0) color.setAlphaF(std::abs(offset) == 1 ? 0.8 : 0.45);
        painter.setPen(color);
        QFont font = this->font();
        if (offset == 0) font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.drawText(QRect(0, middle - row / 2 + offset * row, width(), row), Qt::AlignCenter, _items.at(index));
    }
    if (hasFocus()) {
        QColor focus = theme.colorScheme.secondary;
        painter.setPen(QPen(focus, 1));
        painter.drawRoundedRect(QRectF(QRect(1, middle - row / 2, width() - 2, row)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

void PickerWheel::wheelEvent(QWheelEvent* event) {
    _wheelRest += event->angleDelta().y();
    const int steps = _wheelRest / 120;
    _wheelRest -= steps * 120;
    if (steps != 0) setCurrentIndex(_current - steps);
    event->accept();
}

void PickerWheel::mousePressEvent(QMouseEvent* event) {
    _pressY = int(event->position().y());
    _dragStartIndex = _current;
    _dragged = false;
    setCursor(Qt::ClosedHandCursor);
}

void PickerWheel::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const int moved = int(event->position().y()) - _pressY;
    if (std::abs(moved) > 4) _dragged = true;
    setCurrentIndex(_dragStartIndex - moved / rowHeight());
}

void PickerWheel::mouseReleaseEvent(QMouseEvent* event) {
    setCursor(Qt::OpenHandCursor);
    if (_dragged) return;
    // A click on a neighbour brings it to the middle.
    const int offset = int(std::floor((event->position().y() - height() / 2.0) / rowHeight() + 0.5));
    if (offset != 0) setCurrentIndex(_current + offset);
}

void PickerWheel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up: setCurrentIndex(_current - 1); break;
    case Qt::Key_Down: setCurrentIndex(_current + 1); break;
    case Qt::Key_PageUp: setCurrentIndex(_current - kPickerVisibleRows); break;
    case Qt::Key_PageDown: setCurrentIndex(_current + kPickerVisibleRows); break;
    case Qt::Key_Home: setCurrentIndex(0); break;
    case Qt::Key_End: setCurrentIndex(count() - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

CompatDatePicker::CompatDatePicker(const QDateTime& initial, std::function<void(const QDateTime&)> onChanged,
                                   QWidget* parent)
    : QWidget(parent), _value(initial), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("CompatDatePicker"));
    const QDate date = initial.date();
    if (date.year() < kFirstYear || date.year() > kLastYear)
        _value.setDate(QDate(std::clamp(date.year(), kFirstYear, kLastYear), date.month(), 1));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(4);
    _year = new PickerWheel(this);
    _month = new PickerWheel(this);
    _day = new PickerWheel(this);
    _year->setAccessibleName(QStringLiteral("year"));
    _month->setAccessibleName(QStringLiteral("month"));
    _day->setAccessibleName(QStringLiteral("day"));
    // Day, month and year in the order the locale writes them.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat).toLower();
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    const qsizetype m = format.indexOf(QLatin1Char('m'));
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    QList<QPair<qsizetype, PickerWheel*>> order = {{y, _year}, {m, _month}, {d, _day}};
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, wheel] : order) row->addWidget(wheel, 1);
    fillWheels();
    for (PickerWheel* wheel : {_year, _month, _day})
        connect(wheel, &PickerWheel::currentIndexChanged, this, [this] { wheelsChanged(); });
}

void CompatDatePicker::fillWheels() {
    _filling = true;
    const QDate date = _value.date();
    QStringList years;
    for (int year = kFirstYear; year <= kLastYear; ++year) years.append(QString::number(year));
    _year->setItems(years, date.year() - kFirstYear);
    QStringList months;
    for (int month = 1; month <= 12; ++month) months.append(QLocale().standaloneMonthName(month, QLocale::ShortFormat));
    _month->setItems(months, date.month() - 1);
    QStringList days;
    for (int day = 1; day <= date.daysInMonth(); ++day) days.append(QString::number(day));
    _day->setItems(days, date.day() - 1);
    _filling = false;
}

void CompatDatePicker::setDate(const QDate& date) {
    if (!date.isValid()) return;
    _value.setDate(QDate(std::clamp(date.year(), kFirstYear, kLastYear), date.month(), date.day()));
    fillWheels();
}

void CompatDatePicker::wheelsChanged() {
    if (_filling) return;
    const int year = kFirstYear + _year->currentIndex();
    const int month = _month->currentIndex() + 1;
    // A day beyond the new month's end becomes its last day.
    const int day = std::min(_day->currentIndex() + 1, QDate(year, month, 1).daysInMonth());
    const QDate date(year, month, day);
    if (date == _value.date()) return;
    _value.setDate(date);
    fillWheels();
    if (_onChanged) _onChanged(_value);
}

DatePickerDialog::DatePickerDialog(const QDateTime& initial, const QString& cancelText, const QString& confirmText,
                                   std::function<void(const QDateTime&)> onConfirm, QWidget* parent)
    : QWidget(parent), _picked(initial) {
    setObjectName(QStringLiteral("DatePickerDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 4);
    column->setSpacing(0);
    _picker = new CompatDatePicker(initial, [this](const QDateTime& date) { _picked = date; }, this);
    _picked = _picker->dateTime();
    column->addWidget(_picker);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(8, 4, 8, 4);
    auto* cancel = new QPushButton(cancelText, this);
    auto* confirm = new QPushButton(confirmText, this);
    cancel->setObjectName(QStringLiteral("DatePickerCancel"));
    confirm->setObjectName(QStringLiteral("DatePickerConfirm"));
    for (QPushButton* button : {cancel, confirm}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
    }
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayRoute::closeRouteOf(this); });
    connect(confirm, &QPushButton::clicked, this, [this, onConfirm = std::move(onConfirm)] {
        const QDateTime picked = _picked;
        OverlayRoute::closeRouteOf(this);
        if (onConfirm) onConfirm(picked);
    });
    // Spaced evenly.
    row->addStretch(1);
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(confirm);
    row->addStretch(1);
    column->addLayout(row);
    _cancel = cancel;
    _confirm = confirm;
    restyle();
    _picker->dayWheel()->setFocus();
}

QRect DatePickerDialog::placeIn(const QSize& area) const {
    const int width = std::min(std::max(300, sizeHint().width()), std::max(0, area.width() - 48));
    const int height = std::min(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(),
                                std::max(0, area.height() - 48));
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

void DatePickerDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, base::theme().dialogBackground);
}

void DatePickerDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void DatePickerDialog::restyle() {
    const ThemeData& theme = base::theme();
    stylePickerTextButton(static_cast<QPushButton*>(_cancel), theme.hintColor);
    stylePickerTextButton(static_cast<QPushButton*>(_confirm), theme.colorScheme.secondary);
    update();
}
