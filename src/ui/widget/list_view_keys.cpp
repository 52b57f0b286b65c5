/*
 * Turns presses of three keys on an item view into a callback with the current row, through an
 * event filter that the view owns and that goes with it.
 */
#include "ui/widget/list_view_keys.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

class RowActivationKeys : public QObject {
public:
    RowActivationKeys(QAbstractItemView* view, std::function<void(int)> onActivate)
        : QObject(view), _view(view), _onActivate(std::move(onActivate)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
        if (_view->currentIndex().isValid()) _onActivate(_view->currentIndex().row());
        // The key is consumed even when no row is current, so the view does not handle it itself.
        return true;
    }

private:
    QAbstractItemView* _view;
    std::function<void(int)> _onActivate;
};

}  // namespace

void installRowActivationKeys(QAbstractItemView* view, std::function<void(int row)> onActivate) {
    view->installEventFilter(new RowActivationKeys(view, std::move(onActivate)));
}
