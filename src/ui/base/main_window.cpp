#include "ui/base/main_window.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zelto"));
    setMinimumSize(400, 500);
    resize(1200, 700);
}
