#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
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

// The card colour of a row of one card: the first row with rounded top
// corners, the last with rounded bottom corners, a dragged row raised on a
// soft shadow, the focused row tinted; the divider under every row but the
// last (from `dividerLeft`).
void paintRowCard(QPainter& painter, const QRectF& row, bool first, bool last, bool dragged, bool focused);
void paintRowDivider(QPainter& painter, const QRectF& row, double dividerLeft);

}  // namespace sort_page
