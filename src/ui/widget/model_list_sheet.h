#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "ui/widget/abs_list_sheet.h"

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

// A list sheet whose rows are painted by a delegate over a model that the
// feature sheet loads itself, so a long list opens and scrolls at once. A
// tap, Enter, Return or Space on a row calls onRowActivated; the feature
// sheet decides what a pick does (the sheet does not close by itself).
class ModelListSheet : public AbsListSheetWidget {
    Q_OBJECT
public:
    ~ModelListSheet() override;

    QListView* listView() const { return _list; }
    bool loading() const { return _loading; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return QWidget::hasHeightForWidth(); }
    int heightForWidth(int width) const override { return QWidget::heightForWidth(width); }

protected:
    // Takes over the delegate; the model stays the caller's (a child of the
    // sheet is usual).
    ModelListSheet(ModelListSheetOptions options, QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                   QWidget* parent);

    virtual void onRowActivated(int row) { static_cast<void>(row); }

    void setLoading(bool loading);

private:
    int itemCount() const override;
    QWidget* buildItemAt(int) override { return nullptr; }
    bool showsLoading() const override { return _loading; }
    QList<ActionItem> buildActions() override;
    QWidget* buildListWidget() override;
    void updateListWidget() override;
    int rowsHeight() const;

    QList<ActionItem> _actions;
    std::function<void(QWidget* sheet, int index)> _onAction;
    QAbstractItemModel* _model;
    QListView* _list = nullptr;
    bool _loading = false;
};
