#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The scrolling column of rows that the settings pages share.
namespace settings_page_support {

// A scroll area without frame whose body follows the width of the window
// (no sideways scrolling; long texts wrap or are cut) and shows the page's
// own background; `column` is the body's layout.
QScrollArea* buildRowScroll(QWidget* parent, const QMargins& margins, int spacing, QWidget** body, QVBoxLayout** column);

// Takes every row out of the column; their widgets go once the event loop
// is back.
void clearColumn(QVBoxLayout* column);

}  // namespace settings_page_support
