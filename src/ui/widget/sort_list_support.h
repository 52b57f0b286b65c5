#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QToolButton;
class QVBoxLayout;
class QWidget;

// What the sort pages share: the app bar's save action, the card of a
// sort row, and the swap of a rebuilt app bar.
namespace sort_list {

// "Save" in the accent colour and bold, or a spinner that does nothing
// while saving. Object names: prefix + "Save" / prefix + "Saving".
QToolButton* buildSaveAction(bool saving, std::function<void()> onSave, const QString& objectNamePrefix);

// The card colour of a row of one card: the first row with rounded top
// corners, the last with rounded bottom corners, a dragged row raised on a
// soft shadow, the focused row tinted; the divider under every row but the
// last (from `dividerLeft`).
void paintRowCard(QPainter& painter, const QRectF& row, bool first, bool last, bool dragged, bool focused);
void paintRowDivider(QPainter& painter, const QRectF& row, double dividerLeft);

// Puts `next` where the app bar `current` stood (or at the top) and makes it current.
void replaceAppBar(QVBoxLayout* column, QWidget*& current, QWidget* next);

}  // namespace sort_list
