/*
 * Lets the user pick a pay day in one of two modes, a fixed date or a number of days, on top of
 * the day buttons of ChooseDateSheet. SetCreditPayDateState holds the mode and the selected day
 * and turns a tapped day into the text handed to the caller. The two segment buttons change the
 * mode, and show closes the sheet before passing the text on.
 */
#include "ui/asset/submit/set_credit_pay_date_sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_widget_support.h"

SetCreditPayDateSheet::SetCreditPayDateSheet(const std::optional<QString>& payDate,
                                             std::function<void(const QString&)> onChosen, QWidget* parent)
    : ChooseDateSheet(S::current().account_pay_date_title(), {}, SetCreditPayDateState::fromText(payDate).selected, 31, parent),
      _state(SetCreditPayDateState::fromText(payDate)),
      _onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("SetCreditPayDateSheet"));
    // The day buttons call back through the base; this sheet takes over.
    for (int day = 1; day <= 31; ++day) {
        QToolButton* button = dayButton(day);
        // Drops the base's connections from this button to the sheet, so one tap is not handled
        // twice. It must come before the connect below, which it would otherwise remove too.
        button->disconnect(this);
        connect(button, &QToolButton::clicked, this, [this, day] { _chose(day); });
    }
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("PayDateSegments"));
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(16, 0, 16, 4);
    row->setSpacing(0);
    _fixed = new QPushButton(S::current().account_pay_date_fix(), segments);
    _days = new QPushButton(S::current().account_pay_date_xdays(), segments);
    for (QPushButton* button : {_fixed, _days}) {
        button->setCheckable(true);
        button->setMinimumHeight(34);
        button->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(button, 1);
    }
    connect(_fixed, &QPushButton::clicked, this, [this] { switchMode(SetCreditPayDateState::kModeFixed); });
    connect(_days, &QPushButton::clicked, this, [this] { switchMode(SetCreditPayDateState::kModeDays); });
    // Index 1 puts the segments second in the base's layout. The cast relies on that layout being
    // a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, segments);
    base::followTheme(segments, [this] {
        const ThemeData& theme = base::theme();
        const QString on = theme.colorScheme.secondary.name();
        // HexArgb keeps the 10% opacity in the colour's name; the default format would drop it and
        // give a solid colour.
        const QString off = base::withOpacity(theme.colorScheme.secondary, 0.10).name(QColor::HexArgb);
        for (QPushButton* button : {_fixed, _days})
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 6px 10px; "
                                                 "background: %1; color: %2; }"
                                                 "QPushButton:checked { background: %3; color: #ffffff; }")
                                      .arg(off, theme.textMain.name(), on));
    });
    _fixed->setChecked(_state.mode == SetCreditPayDateState::kModeFixed);
    _days->setChecked(_state.mode == SetCreditPayDateState::kModeDays);
}

void SetCreditPayDateSheet::show(QWidget* context, const std::optional<QString>& payDate,
                                 std::function<void(const QString&)> onChosen) {
    // The holder is empty while the sheet is being built and is filled when openSheet returns, in
    // time for a tap.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    *route = openSheet(context, [=](QWidget*) {
        return new SetCreditPayDateSheet(payDate, [route, onChosen](const QString& text) {
            if (*route) (*route)->close();
            if (onChosen) onChosen(text);
        });
    });
}

QPushButton* SetCreditPayDateSheet::segment(int mode) const {
    return mode == SetCreditPayDateState::kModeDays ? _days : _fixed;
}

void SetCreditPayDateSheet::switchMode(int mode) {
    _state.switchMode(mode);
    // A click on a checkable button toggles it, so clicking the active segment would uncheck it.
    // Setting both buttons here keeps exactly one checked.
    _fixed->setChecked(mode == SetCreditPayDateState::kModeFixed);
    _days->setChecked(mode == SetCreditPayDateState::kModeDays);
    setMarked(_state.selected);
}

void SetCreditPayDateSheet::_chose(int day) {
    const QString text = _state.choose(day);
    setMarked(day);
    // Copied because the call closes the sheet and may destroy the member. The day is marked
    // beforehand for the same reason: nothing may touch the sheet after the call.
    const auto onChosen = _onChosen;
    if (onChosen) onChosen(text);
}
