#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// What the notice and the upgrade dialog share: the title in the app bar's
// style and the row buttons.
namespace config_kit_dialog {

void styleTitle(QLabel* title);
// A button of the dialog's row; bold for the main action.
QPushButton* rowButton(QWidget* parent, bool bold);
void styleRowButton(QPushButton* button, bool bold);

}  // namespace config_kit_dialog
