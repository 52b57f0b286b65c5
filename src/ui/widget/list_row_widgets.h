#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QWidget;

// Widgets that stand as rows of a list view (cards at the head of a list,
// an entry inside a group) and outlive the model's resets. Each sits in a
// holder that the view owns as the row's index widget; before the model
// resets, stash() moves the widgets out to a hidden keeper, and place()
// puts them into the rows of the new model. A widget that is hidden makes
// a row of no height; a widget whose size or visibility changes has its
// row laid out again.
class ListRowWidgets : public QObject {
    Q_OBJECT
public:
    explicit ListRowWidgets(QAbstractItemView* view);

    // The widgets leave their rows (before the model resets).
    void stash();
    // A widget and its row, with gaps above and below it while it shows.
    struct Row {
        int row = -1;
        QWidget* widget = nullptr;
        int gapAbove = 0;
        int gapBelow = 0;
    };
    // Each widget into its row (after the reset); widgets not named stay
    // in the keeper.
    void place(const QList<Row>& rows);
    // The height a row holding a widget needs at the view's width; -1 for
    // a row without one.
    int heightOf(int row) const;
    QWidget* widgetAt(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayoutSoon();

    QPointer<QAbstractItemView> _view;
    QWidget* _keeper;
    struct Placed {
        int row;
        QPointer<QWidget> widget;
        int gapAbove;
        int gapBelow;
    };
    QList<Placed> _rows;
    bool _relayoutPending = false;
    // Rows were placed since the last layout: their theme is set again.
    bool _themeDirty = false;
};
