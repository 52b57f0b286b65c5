/*
 * Builds the window's layers from the bottom up: a navigator with a placeholder page, then the
 * toasts, then the dialog host.
 */
#include "ui/base/main_window.h"

#include "ui/base/enter_presses_buttons.h"
#include "ui/base/navigator.h"
#include "ui/base/toast_layer.h"
#include "ui/base/window_dialog_host.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zelto"));
    setMinimumSize(400, 500);
    resize(1200, 700);
    _navigator = new Navigator(this);
    setCentralWidget(_navigator);
    // The home page stands first on the stack; the application view replaces
    // this placeholder.
    _navigator->push(new QWidget());
    _toasts = new ToastLayer();
    _navigator->addTopLayer(_toasts);
    _toasts->installAsSink();
    _dialogs = std::make_unique<WindowDialogHost>(this);
    DialogHost::install(_dialogs.get());
    EnterPressesButtons::install(this);
}

// Defined here because destroying the unique_ptr needs the full WindowDialogHost type, which the
// header only declares.
MainWindow::~MainWindow() = default;
