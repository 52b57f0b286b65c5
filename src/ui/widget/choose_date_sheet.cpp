/*
 * Builds a grid of numbered buttons, one per day, and passes the clicked number to a callback. The
 * marked day is kept as a number and turned into colours by applyTheme, which runs again on
 * setMarked and is hooked to the theme. Used directly, the sheet leaves closing to its callback;
 * show wraps the callback so that the sheet's route closes before the caller hears the day.
 */
#include "ui/widget/choose_date_sheet.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/theme/theme_helper.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"

namespace {
constexpr int kChooseDateColumns = 7;
constexpr int kChooseDateCell = 44;
}  // namespace

ChooseDateSheet::ChooseDateSheet(const QString& title, std::function<void(int day)> onChosen, int marked, int count,
                                 QWidget* parent)
    : QWidget(parent), _marked(marked) {
    setObjectName(QStringLiteral("ChooseDateSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(8);
    column->addWidget(new SheetTitleWidget(title, {}, this));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 0, 16, 0);
    grid->setSpacing(6);
    auto chosen = std::make_shared<std::function<void(int)>>(std::move(onChosen));
    for (int day = 1; day <= count; ++day) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("ChooseDateDay%1").arg(day));
        button->setText(QString::number(day));
        button->setFixedSize(kChooseDateCell, kChooseDateCell);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        connect(button, &QToolButton::clicked, this, [chosen, day] {
            if (*chosen) (*chosen)(day);
        });
        // Days count from 1 but cells from 0, hence day - 1: day 9 gives 8, which is row 1, column
        // 1.
        grid->addWidget(button, (day - 1) / kChooseDateColumns, (day - 1) % kChooseDateColumns, Qt::AlignCenter);
        _days.append(button);
    }
    column->addLayout(grid);
    base::followTheme(this, [this] { applyTheme(); });
    // Focus given to the sheet goes to the marked day, or to day 1 when the mark is outside the
    // grid; with a count of 0 there is no proxy.
    if (QToolButton* start = dayButton(marked)) setFocusProxy(start);
    else if (!_days.isEmpty()) setFocusProxy(_days.first());
}

void ChooseDateSheet::show(QWidget* context, const QString& title, int marked, int count,
                           std::function<void(int day)> onChosen) {
    // The day callback is built before openSheet returns the route, so it reads the route from a
    // shared holder filled afterwards. The QPointer turns null if the route is gone, and then only
    // the close is skipped.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    *route = openSheet(context, [=](QWidget*) {
        auto* sheet = new ChooseDateSheet(title, [route, onChosen](int day) {
            if (*route) (*route)->close();
            if (onChosen) onChosen(day);
        }, marked, count);
        return sheet;
    });
}

QToolButton* ChooseDateSheet::dayButton(int day) const {
    return day >= 1 && day <= _days.size() ? _days.at(day - 1) : nullptr;
}

void ChooseDateSheet::setMarked(int day) {
    _marked = day;
    applyTheme();
}

void ChooseDateSheet::applyTheme() {
    const ThemeData& theme = base::theme();
    for (int i = 0; i < _days.size(); ++i) {
        const bool marked = i + 1 == _marked;
        // Half of the 44 cell gives a radius of 22, a full circle. A marked day keeps its fill
        // under the mouse, while the others get a 12 % tint, written with its alpha.
        _days[i]->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; color: %3; font-size: 15px; }"
                           "QToolButton:hover { background: %4; }"
                           "QToolButton:focus { border: 2px solid %5; }")
                .arg(kChooseDateCell / 2)
                .arg(marked ? theme.colorScheme.secondary.name() : QStringLiteral("transparent"),
                     marked ? QStringLiteral("#ffffff") : theme.textMain.name(),
                     marked ? theme.colorScheme.secondary.name() : base::withOpacity(theme.colorScheme.secondary, 0.12).name(QColor::HexArgb),
                     theme.colorScheme.secondary.darker(130).name()));
    }
}

void ChooseDateSheet::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -kChooseDateColumns; break;
    case Qt::Key_Down: step = kChooseDateColumns; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QToolButton*>(focusWidget())) {
            button->click();
            return;
        }
        break;
    default: break;
    }
    if (step != 0) {
        // With 31 days, a step down from day 28 would give index 34, so focus stays; with no day
        // focused, the target is day 1.
        const int at = int(_days.indexOf(qobject_cast<QToolButton*>(focusWidget())));
        const int next = at < 0 ? 0 : at + step;
        if (next >= 0 && next < _days.size()) _days[next]->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}
