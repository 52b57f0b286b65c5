/*
 * Builds the panel of a one-date dialog around a wheel picker and two buttons. The picker writes
 * each change into _picked, and the date is handed over only by the confirm button, which closes
 * the route first; the cancel button just closes. The colours in the buttons' stylesheets and in
 * paintEvent both come from the current theme.
 */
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

// The pressed fill is the text colour at an alpha of 30 of 255, about 12 %.
void stylePickerTextButton(QPushButton* button, const QColor& color) {
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 10px 16px;"
                                         " font-size: 16px; }"
                                         "QPushButton:pressed { background: %2; }")
                              .arg(ThemeStyle::css(color), ThemeStyle::css(QColor(color.red(), color.green(), color.blue(), 30))));
}

}  // namespace

DatePickerDialog::DatePickerDialog(const QDateTime& initial, const QString& cancelText, const QString& confirmText,
                                   std::function<void(const QDateTime&)> onConfirm, QWidget* parent)
    : QWidget(parent), _picked(initial) {
    setObjectName(QStringLiteral("DatePickerDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 4);
    column->setSpacing(0);
    _picker = new CompatDatePicker(initial, [this](const QDateTime& date) { _picked = date; }, this);
    // The picker replaces an invalid initial date and moves an out-of-range year without reporting
    // it, so the date is read back; otherwise an untouched dialog could confirm a date the wheels
    // do not show.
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
        // Copied before the close, so the report does not read the panel's field afterwards.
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

// At least 300 wide, but 24 stay free on each side: an area 320 wide gives a width of 272 at x =
// 24. heightForWidth is not positive when the layout has no such rule, and the size hint's height
// is used then.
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
    // The stylesheets hold fixed colour values, so they are written again when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void DatePickerDialog::restyle() {
    const ThemeData& theme = base::theme();
    // The fields are plain QWidget pointers, but the constructor stores only push buttons in them,
    // so the cast holds.
    stylePickerTextButton(static_cast<QPushButton*>(_cancel), theme.hintColor);
    stylePickerTextButton(static_cast<QPushButton*>(_confirm), theme.colorScheme.secondary);
    update();
}
