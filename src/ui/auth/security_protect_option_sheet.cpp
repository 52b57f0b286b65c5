/*
 * Shows the two rows that switch the code lock on and off, and keeps them in step with what
 * LocalAuthKit has stored. Turning it on opens a popup with a LocalAuthCodeSetWidget; its code
 * comes back through _onCodeSet, which saves it with the new type. Turning it off saves directly.
 * The stored type is the one source of truth: actions read it afresh, and _refresh sets the switch
 * from it and not from the tap.
 */
#include "ui/auth/security_protect_option_sheet.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth/local_auth_kit.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/auth/local_auth_code_set_widget.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/option_item.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The popup of the code setting: the code view on a rounded card and the
// cancel button under it.
class SecurityCodePopup : public QWidget {
public:
    explicit SecurityCodePopup(QWidget* content) {
        setObjectName(QStringLiteral("SecurityCodePopup"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(8);
        auto* card = new QWidget(this);
        card->setObjectName(QStringLiteral("SecurityCodeCard"));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(0, 0, 0, 0);
        // The code view arrives without a parent; from here the card owns it, and it goes away
        // with the popup.
        content->setParent(card);
        inner->addWidget(content);
        column->addWidget(card);
        auto* cancel = new QPushButton(S::current().common_cancel(), this);
        cancel->setObjectName(QStringLiteral("SecurityCodeCancel"));
        cancel->setMinimumHeight(48);
        cancel->setCursor(Qt::PointingHandCursor);
        // Cancelling just closes the route: the typed digits are lost and the stored type stays as
        // it was.
        connect(cancel, &QPushButton::clicked, this, [this] { OverlayRoute::closeRouteOf(this); });
        column->addWidget(cancel);
        base::followTheme(this, [card, cancel] {
            const ThemeData& theme = base::theme();
            // The name selector limits the rule to the card itself; a bare rule would also reach
            // the widgets of the code view inside it.
            card->setStyleSheet(QStringLiteral("#SecurityCodeCard { background: %1; border-radius: 12px; }")
                                    .arg(theme.cardColor.name(QColor::HexArgb)));
            cancel->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px;"
                                                 " color: %2; font-size: 16px; font-weight: 600; }")
                                      .arg(theme.cardColor.name(QColor::HexArgb), theme.colorScheme.secondary.name()));
        });
    }
};

}  // namespace

SecurityProtectOptionSheet::SecurityProtectOptionSheet(std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("SecurityProtectOptionSheet"));
    // Has to run before the first read of the stored type, which is the _refresh at the end.
    LocalAuthKit::init();
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(12);
    auto* title = new QLabel(s.security_protect_title(), this);
    auto* hint = new QLabel(s.security_protect_by_both_hint(), this);
    hint->setWordWrap(true);
    base::followTheme(this, [title, hint] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, 18, 600, theme.textMain);
        base::styleLabel(hint, theme.bodySmall.size, 0, theme.textSubtitle);
    });
    column->addWidget(title);
    column->addWidget(hint);
    QPointer<SecurityProtectOptionSheet> self(this);
    // The switch's new value is ignored, since _toggleCode decides by the stored type. The call
    // waits for the next turn of the event loop so that the switch finishes its own handling
    // before _refresh sets it again or a popup opens. Once the sheet is gone, the call is dropped.
    _switch = new ExcludeSemanticsSwitch(false, [self](bool) {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->_toggleCode(); });
    });
    ZTListTileOptions code;
    code.shape = base::buildOptionBgTop();
    // A tap on the row does the same as the switch, but without the delay.
    code.onTap = [self] { if (self) self->_toggleCode(); };
    _codeRow = new ZTListTile(s.security_protect_by_code(), _switch, code, this);
    _codeRow->setObjectName(QStringLiteral("SecurityCodeRow"));
    _codeRow->setFocusPolicy(Qt::StrongFocus);
    _codeRow->setBottomLine(true);
    ZTListTileOptions none;
    none.shape = base::buildOptionBgBottom();
    none.onTap = [self] { if (self) self->_clearAuth(); };
    _noneRow = new ZTListTile(s.security_protect_by_none(), nullptr, none, this);
    _noneRow->setObjectName(QStringLiteral("SecurityNoneRow"));
    _noneRow->setFocusPolicy(Qt::StrongFocus);
    // The sheet has the card colour itself: the rows stand on the page colour.
    for (ZTListTile* row : {_codeRow, _noneRow}) row->setBackground([] { return base::theme().scaffoldBackground; });
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    rows->addWidget(_codeRow);
    rows->addWidget(_noneRow);
    column->addLayout(rows);
    setMinimumWidth(360);
    // Needs the switch and the code row, so it stands after both are built.
    _refresh();
}

void SecurityProtectOptionSheet::open(QWidget* context, std::function<void()> onChanged) {
    openSheet(context, [onChanged = std::move(onChanged)](QWidget*) { return new SecurityProtectOptionSheet(onChanged); });
}

void SecurityProtectOptionSheet::_refresh() {
    const int type = LocalAuthKit::securityType();
    // Code alone and code with biometrics both count as on; biometrics alone or no lock shows as
    // off.
    _switch->setValue(type == LocalAuthKit::Security_Protect_CODE || type == LocalAuthKit::Security_Protect_CODE_AND_BIO);
    // The row's name carries the state for screen readers, the label followed by on or off, so it
    // must be rebuilt whenever the switch is set.
    _codeRow->setAccessibleName(S::current().security_protect_by_code() + QLatin1Char(' ') +
                                (_switch->value() ? S::current().a11y_switch_on() : S::current().a11y_switch_off()));
}

void SecurityProtectOptionSheet::_toggleCode() {
    const int type = LocalAuthKit::securityType();
    if (type == LocalAuthKit::Security_Protect_CODE || type == LocalAuthKit::Security_Protect_CODE_AND_BIO) {
        // Type 1 is refused while biometrics are absent: from 3 nothing changes.
        LocalAuthKit::saveSecurityType(type == LocalAuthKit::Security_Protect_CODE_AND_BIO ? LocalAuthKit::Security_Protect_BIO
                                                                                          : LocalAuthKit::Security_Protect_NONE);
        // Reads the type back after saving, so the switch shows what was really kept, even if the
        // save was refused.
        _refresh();
        if (_onChanged) _onChanged();
        return;
    }
    // One popup at a time: a second tap does nothing while it is open. The pointer clears itself
    // when the route is destroyed, and the next tap can open a new one.
    if (_popup) return;
    QPointer<SecurityProtectOptionSheet> self(this);
    // The type from before the popup travels with the callback, because it decides what the new
    // code is combined with.
    _codeSet = new LocalAuthCodeSetWidget([self, type](const QString& code) {
        if (self) self->_onCodeSet(type, code);
    });
    auto* popup = new SecurityCodePopup(_codeSet);
    // The panel sits centred at the bottom, at most 420 wide. In an area of 1000 by 700 with a
    // height of 500 it gets x = 290 and y = 200; in one 360 wide it fills the width at x = 0.
    _popup = showPanelRoute(this, popup, true, [](const QSize& area, QWidget* panel) {
        const int w = std::min(area.width(), 420);
        const int h = panel->sizeHint().height();
        return QRect((area.width() - w) / 2, area.height() - h, w, h);
    });
    // Lets the user type the digits straight away, without clicking into the popup first.
    _codeSet->setFocus();
}

void SecurityProtectOptionSheet::_onCodeSet(int typeBefore, const QString& code) {
    if (_popup) _popup->close();
    // A lock by biometrics gains the code and becomes the combined type; from any other type that
    // gets here the result is code alone.
    const int next = typeBefore == LocalAuthKit::Security_Protect_BIO ? LocalAuthKit::Security_Protect_CODE_AND_BIO
                                                                      : LocalAuthKit::Security_Protect_CODE;
    // A refused save ends here: no toast, no onChanged, and the switch keeps its state.
    if (!LocalAuthKit::saveSecurityType(next, code)) return;
    _refresh();
    functions::toast(S::current().security_protect_opened());
    if (_onChanged) _onChanged();
}

void SecurityProtectOptionSheet::_clearAuth() {
    // With nothing to remove, the tap merely closes the sheet, and onChanged does not run.
    if (LocalAuthKit::isNotSet()) {
        OverlayRoute::closeRouteOf(this);
        return;
    }
    LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
    _refresh();
    functions::toast(S::current().security_protect_closed());
    // Closing the route may destroy the sheet and _onChanged with it, so a local copy is called
    // afterwards. The owner thus gets the news when the sheet is already closing.
    std::function<void()> changed = _onChanged;
    OverlayRoute::closeRouteOf(this);
    if (changed) changed();
}
