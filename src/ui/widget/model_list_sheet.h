#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/eventbus/base_state.h"
#include "ui/widget/sheet_title_widget.h"

class EmptyListHintWidget;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;

// The settings of a ModelListSheet.
struct ModelListSheetOptions {
    std::optional<QString> title;      // none: no title row
    std::optional<QString> subTitle;
    QList<ActionItem> actions;         // the title row's actions
    // Runs for a tap on action `index` when that action has no onTap of its
    // own, with the sheet.
    std::function<void(QWidget* sheet, int index)> onAction;
    bool shrinkWrap = false;           // as tall as the rows (up to a screenful)
    std::optional<QString> emptyHint;  // none: "No data"
};

// A list sheet whose rows are painted by a delegate over a model, so a long
// list opens and scrolls at once: the title row with its actions, the list,
// the empty view while the model has no rows and a spinner while a load
// runs. A tap, Enter, Return or Space on a row calls onRowActivated; the
// feature sheet loads the model and decides what a pick does (the sheet does
// not close by itself).
class ModelListSheet : public QWidget, public BaseState {
    Q_OBJECT
public:
    ~ModelListSheet() override;

    QListView* listView() const { return _list; }
    EmptyListHintWidget* emptyView() const { return _empty; }
    QWidget* loadingView() const { return _loadingBox; }
    SheetTitleWidget* titleWidget() const { return _title; }
    bool loading() const { return _loading; }
    // False once the sheet is closing; data arriving then is dropped.
    bool mounted() const { return !_disposed; }

    QSize sizeHint() const override;

protected:
    // Takes over the delegate; the model stays the caller's (a child of the
    // sheet is usual).
    ModelListSheet(ModelListSheetOptions options, QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                   QWidget* parent);

    virtual void onRowActivated(int row) { static_cast<void>(row); }
    // Runs once after the sheet's first frame.
    virtual void afterFirstFrame() {}

    void setLoading(bool loading);
    // Shows the list or the empty view by the model's rows, and fits the
    // height of a shrink-wrapped sheet.
    void refreshState();
    void closeEvent(QCloseEvent* event) override;

private:
    void fitHeight();

    ModelListSheetOptions _options;
    QAbstractItemModel* _model;
    SheetTitleWidget* _title = nullptr;
    QListView* _list = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    QWidget* _loadingBox = nullptr;
    bool _loading = false;
    bool _disposed = false;
};
