/*
 * Fills a list sheet with the cards that loadSharedLimitList() finds for one card. Only
 * loadFromDB() delivers items: needRefresh() answers false and loadFromAPI() has nothing to give.
 * buildListWidget() creates the model and view, updateListWidget() copies the items into rows, and
 * sizeHint() measures those rows to size the dialog.
 */
#include "ui/asset/credit/sharelimit/shared_limit_asset_list_sheet.h"

#include <QListView>
#include <algorithm>
#include <QPointer>

#include "asset/asset_detail_presenter_impl.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"

SharedLimitAssetListSheet::SharedLimitAssetListSheet(Asset card, const QString& title, QWidget* parent)
    : AbsListSheetState<Asset>(ListSheetOptions{title, std::nullopt, false, std::nullopt}, std::nullopt, {}, parent),
      _card(std::move(card)) {
    setObjectName(QStringLiteral("SharedLimitAssetListSheet"));
}

OverlayRoute* SharedLimitAssetListSheet::show(QWidget* context, const Asset& card, const QString& title) {
    // The builder keeps its own copies of the card and title, so it does not depend on the
    // caller's references.
    return openSheet(context, [card, title](QWidget*) { return new SharedLimitAssetListSheet(card, title); });
}

QCoro::Task<std::optional<SharedLimitAssetListSheet::Items>> SharedLimitAssetListSheet::loadFromDB() {
    co_return AbsAssetDetailState::loadSharedLimitList(_card);
}

QCoro::Task<bool> SharedLimitAssetListSheet::needRefresh(const std::optional<Items>&) { co_return false; }

QCoro::Task<std::optional<SharedLimitAssetListSheet::Items>> SharedLimitAssetListSheet::loadFromAPI() {
    co_return std::nullopt;
}

// No widget is made per item, since buildListWidget() supplies a view whose delegate paints the
// rows.
QWidget* SharedLimitAssetListSheet::buildItem(const Asset&, int) { return nullptr; }

QWidget* SharedLimitAssetListSheet::buildListWidget() {
    _model = new AssetRowModel(this);
    // The rows only show the cards: Enter and a tap choose nothing.
    _list = makeSheetListView(_model, new AssetRowDelegate(nullptr), [](int) {});
    _list->setObjectName(QStringLiteral("SharedLimitAssetList"));
    return _list;
}

void SharedLimitAssetListSheet::updateListWidget() {
    // The model exists only after buildListWidget().
    if (!_model) return;
    QList<AssetRow> rows;
    rows.reserve(items().size());
    for (int i = 0; i < items().size(); ++i) {
        AssetRow row;
        row.asset = items().at(i);
        row.showHideLabel = true;
        row.lastInGroup = i == items().size() - 1;
        rows.append(row);
    }
    _model->setRows(std::move(rows));
    // Gives the keyboard a starting row, but leaves a current row alone if there is one.
    if (_model->rowCount() > 0 && !_list->currentIndex().isValid()) _list->setCurrentIndex(_model->index(0));
    // The dialog takes the height of its rows.
    updateGeometry();
    QPointer<SharedLimitAssetListSheet> self(this);
    // Queued, so the relayout runs after the current call has returned; the sheet may be gone by
    // then, hence the guarded pointer.
    QMetaObject::invokeMethod(this, [self] {
        if (OverlayRoute* route = self ? OverlayRoute::of(self) : nullptr) route->relayout();
    }, Qt::QueuedConnection);
}

QSize SharedLimitAssetListSheet::sizeHint() const {
    QSize hint = AbsListSheetWidget::sizeHint();
    // As a dialog wide enough for a card's reminder, its labels and what is
    // available on one line.
    hint.setWidth(std::max(hint.width(), 440));
    if (!_list || !_model || _model->rowCount() == 0) return hint;
    int rows = 0;
    for (int i = 0; i < _model->rowCount(); ++i) rows += _list->sizeHintForRow(i);
    const int title = titleWidget() ? titleWidget()->sizeHint().height() : 0;
    // Up to a screenful; more cards scroll.
    hint.setHeight(std::min(title + rows + 40, 560));
    return hint;
}
