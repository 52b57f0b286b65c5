#pragma once

#include <QMainWindow>
#include <memory>

class Navigator;
class ToastLayer;
class WindowDialogHost;

// The one window of the application: the navigator (pages, then dialogs and
// sheets as routes inside the window) with the toast layer on top.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Navigator* navigator() const { return _navigator; }
    ToastLayer* toastLayer() const { return _toasts; }

private:
    Navigator* _navigator;
    ToastLayer* _toasts;
    std::unique_ptr<WindowDialogHost> _dialogs;
};
