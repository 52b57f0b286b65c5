#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QVBoxLayout;
class QWidget;

// What the drag-to-sort pages share around their ReorderableListView: the
// look of a row (the card surface, rounded at the group's first and last
// rows and raised while dragged, the drag handle and the divider), the
// app bar's "Save" action with its spinner, and the way the pages open.
namespace sort_list {

// Paints the row's surface on the card colour (with the focus tint).
void paintRowSurface(QPainter* painter, const QRectF& row, bool first, bool last, bool dragged, bool focused);
// Paints the drag handle at the row's end; the rect left of it (with a gap
// of 12) for the row's content.
QRectF paintHandle(QPainter* painter, const QRectF& row);
// The divider under every row but the last and the dragged one.
void paintDivider(QPainter* painter, const QRectF& row, bool last, bool dragged, double leftInset = 16);

// The app bar's actions: none while unchanged, the bold "Save" (secondary
// colour) once changed, a spinner whose tap does nothing while saving.
// `objectPrefix` names them (prefix + "Save", prefix + "Saving").
QList<QWidget*> saveActions(bool changed, bool saving, std::function<void()> onSave, const QString& objectPrefix);
// Puts `next` in place of `current` (or at the top when there is none).
void replaceAppBar(QVBoxLayout* column, QWidget*& current, QWidget* next);

// On a desktop-wide window a sheet of at least 440 by 520 whose page shows
// its close button (`make(true)`), otherwise a pushed page without it.
void openSortPage(QWidget* context, const std::function<QWidget*(bool showClose)>& make);

}  // namespace sort_list
