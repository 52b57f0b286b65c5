#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/auth/local_auth_code_set_widget.h"
#include "ui/base/overlay_route.h"
class ZTListTile;
class ZTSwitchWidget;

// Where the app lock is turned on and off: "Numeric" asks for a new code
// twice in a popup; "Not Set" removes the lock and its code. `onChanged`
// runs after every change.
class SecurityProtectOptionSheet : public QWidget {
    Q_OBJECT
public:
    explicit SecurityProtectOptionSheet(std::function<void()> onChanged, QWidget* parent = nullptr);
    // Opens the sheet (a dialog on desktop-wide windows).
    static void open(QWidget* context, std::function<void()> onChanged);

    void _toggleCode();
    void _clearAuth();
    ZTSwitchWidget* codeSwitch() const { return _switch; }
    ZTListTile* codeRow() const { return _codeRow; }
    ZTListTile* noneRow() const { return _noneRow; }
    // The code popup while it is open.
    LocalAuthCodeSetWidget* codeSetWidget() const { return _codeSet; }

private:
    void _refresh();
    void _onCodeSet(int typeBefore, const QString& code);

    std::function<void()> _onChanged;
    ZTSwitchWidget* _switch = nullptr;
    ZTListTile* _codeRow = nullptr;
    ZTListTile* _noneRow = nullptr;
    QPointer<LocalAuthCodeSetWidget> _codeSet;
    QPointer<OverlayRoute> _popup;
};
