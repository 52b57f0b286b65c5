#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
class ReorderableListView;

// The frame of a drag-to-sort page: the app bar with its "Save" action,
// the drag hint and the list. Drag a row by its handle (or Ctrl+Up and
// Ctrl+Down), then "Save" sends the order; once it is taken the page
// closes, a refused order stays on the page with "Save" offered again.
//
// A page sets the list's model and delegate in its constructor and then
// calls `ready()`; it tells the frame about its order through the hooks.
class SortPageBase : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString listName;    // object name of the list
        QString namePrefix;  // object names of the bar's actions
        bool showClose = false;
        bool centerTitleOnWideWindows = false;
    };

    ~SortPageBase() override;

    ReorderableListView* list() const { return _list; }
    // The app bar's action: "none", "saving" or "save".
    QString actionState() const;
    bool showsClose() const { return _options.showClose; }
    // Sends the changed order; nothing while unchanged or already sending.
    QCoro::Task<> save();

protected:
    SortPageBase(Options options, QWidget* parent);

    virtual QString title() const = 0;
    virtual bool orderChanged() const = 0;
    virtual bool orderSaving() const = 0;
    virtual void moveRow(int from, int to) = 0;
    virtual QCoro::Task<bool> saveOrder() = 0;

    // Builds the bar and gives the list the focus.
    void ready();
    // A new title or action state.
    void rebuildAppBar();
    // Shows or hides everything under the app bar (a page that loads late
    // shows only its bar until then).
    void setBodyVisible(bool visible);
    void paintEvent(QPaintEvent* event) override;

private:
    Options _options;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    QWidget* _body = nullptr;
    ReorderableListView* _list = nullptr;
};
