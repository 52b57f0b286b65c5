#pragma once

#include <QList>
#include <QString>
#include <functional>

class QVBoxLayout;
class QWidget;
class ReorderableListView;

// What the pages that rebuild their app bar and the drag-to-sort pages
// share.
namespace sort_page {

// Puts `next` at the top of the column in place of `current` (which goes),
// or first when there is none yet; `current` becomes `next`.
void placeAppBar(QVBoxLayout* column, QWidget*& current, QWidget* next);

// The action of a sort page's app bar: nothing while the order is
// unchanged; the bold "Save" in the secondary colour (object name
// `namePrefix` + "Save") once changed; a small spinner (`namePrefix` +
// "Saving") that does nothing while saving.
QList<QWidget*> saveActions(bool changed, bool saving, std::function<void()> onSave, const QString& namePrefix);

// The body of a sort page: the drag hint, the list (transparent, no frame)
// and the list footer, 12 from the sides.
QWidget* buildBody(ReorderableListView* list, QWidget* parent);

}  // namespace sort_page
