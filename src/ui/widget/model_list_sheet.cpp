/*
 * Fills a list sheet from an item model: the model's resets, insertions and removals rebuild it,
 * and so does a change of the loading state. Height is worked out from the rows up to a cap, both
 * for the size hint and, in a shrink-wrapped sheet, for the list's minimum height. After such a
 * change the surrounding overlay is asked to lay itself out again.
 */
#include "ui/widget/model_list_sheet.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QPointer>

#include "ui/base/overlay_route.h"
#include "ui/widget/empty_list_hint_widget.h"

namespace {
constexpr int kModelListSheetMaxRowsHeight = 480;
constexpr int kModelListSheetWidth = 480;

ListSheetOptions modelListSheetBaseOptions(const ModelListSheetOptions& options) {
    ListSheetOptions base;
    base.title = options.title;
    base.subTitle = options.subTitle;
    base.shrinkWrap = options.shrinkWrap;
    base.emptyHint = options.emptyHint;
    return base;
}
}  // namespace

ModelListSheet::ModelListSheet(ModelListSheetOptions options, QAbstractItemModel* model,
                               QAbstractItemDelegate* delegate, QWidget* parent)
    : AbsListSheetWidget(modelListSheetBaseOptions(options), parent), _actions(std::move(options.actions)),
      _onAction(std::move(options.onAction)), _model(model) {
    setObjectName(QStringLiteral("ModelListSheet"));
    _list = makeSheetListView(model, delegate, [this](int row) { onRowActivated(row); });
    _list->setObjectName(QStringLiteral("ModelListSheetList"));
    // Lets the view measure one row for all, so the delegate must give every row the same height.
    _list->setUniformItemSizes(true);
    // Placed in the sheet with its first rows.
    _list->hide();
    // The list or the empty view follows the model's rows.
    connect(model, &QAbstractItemModel::modelReset, this, &ModelListSheet::rebuild);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ModelListSheet::rebuild);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ModelListSheet::rebuild);
}

ModelListSheet::~ModelListSheet() = default;

QList<ActionItem> ModelListSheet::buildActions() {
    QList<ActionItem> actions = _actions;
    for (int i = 0; i < actions.size(); ++i) {
        // An action's own handler wins; without a shared handler the action stays as it was given.
        // The index passed on is its place in the options' list.
        if (actions[i].onTap || !_onAction) continue;
        actions[i].onTap = [this, i] { _onAction(this, i); };
    }
    return actions;
}

QWidget* ModelListSheet::buildListWidget() { return _list; }

int ModelListSheet::itemCount() const { return _model->rowCount(); }

void ModelListSheet::setLoading(bool loading) {
    if (_loading == loading) return;
    _loading = loading;
    rebuild();
}

void ModelListSheet::updateListWidget() {
    // Gives the keyboard a row to start from and leaves an existing choice alone.
    if (_model->rowCount() > 0 && !_list->currentIndex().isValid()) _list->setCurrentIndex(_model->index(0, 0));
    if (!_sheetOptions.shrinkWrap) return;
    _list->setMinimumHeight(rowsHeight());
    updateGeometry();
    QPointer<ModelListSheet> self(this);
    // Queued so that the overlay measures the sheet after the present update is through. The sheet
    // may be gone by then, or stand in no overlay, and then nothing happens.
    QMetaObject::invokeMethod(this, [self] {
        if (OverlayRoute* route = self ? OverlayRoute::of(self) : nullptr) route->relayout();
    }, Qt::QueuedConnection);
}

int ModelListSheet::rowsHeight() const {
    int rows = 0;
    // Stops measuring once the cap is reached: with rows of 56 the ninth makes 504, the loop ends
    // and 480 is returned, however long the model is.
    for (int i = 0; i < _model->rowCount() && rows < kModelListSheetMaxRowsHeight; ++i)
        rows += _list->sizeHintForRow(i);
    return std::min(rows, kModelListSheetMaxRowsHeight);
}

QSize ModelListSheet::sizeHint() const {
    int height = titleWidget() ? titleWidget()->sizeHint().height() : 0;
    // An empty sheet keeps at least 160 for the hint, so it does not collapse to its title.
    if (_model->rowCount() == 0)
        height += std::max(emptyView()->sizeHint().height(), 160);
    else
        height += rowsHeight();
    return QSize(kModelListSheetWidth, height);
}
