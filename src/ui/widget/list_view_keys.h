#pragma once

#include <functional>

class QAbstractItemView;

// Enter, Return and Space on the view choose its current row, as a tap
// does: `onActivate` receives the row. Other keys go on as usual.
void installRowActivationKeys(QAbstractItemView* view, std::function<void(int row)> onActivate);
