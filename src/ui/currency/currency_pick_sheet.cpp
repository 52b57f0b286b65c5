/*
 * Joins a currency model, a row painter and a presenter into a sheet that subclasses fill, and
 * turns an activated row into a callback that runs once the sheet's route is closed.
 */
#include "ui/currency/currency_pick_sheet.h"

#include "currency/currency_manage_presenter_impl.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_simple_item_widget.h"

CurrencyPickSheet::CurrencyPickSheet(ModelListSheetOptions options, OnPicked onPicked, QWidget* parent)
    : CurrencyPickSheet(std::move(options), new CurrencyListModel(), std::move(onPicked), parent) {}

// A second constructor takes the new model as an argument so that the base class and _model get
// the same pointer.
CurrencyPickSheet::CurrencyPickSheet(ModelListSheetOptions options, CurrencyListModel* model, OnPicked onPicked,
                                     QWidget* parent)
    : ModelListSheet(std::move(options), model, new CurrencySimpleItemWidget, parent), _model(model),
      _onPicked(std::move(onPicked)), _presenter(std::make_unique<CurrencyManagePresenterImpl>()) {
    _model->setParent(this);
}

CurrencyPickSheet::~CurrencyPickSheet() = default;

void CurrencyPickSheet::onRowActivated(int row) {
    const Currency* currency = _model->currencyAt(row);
    if (!currency) return;
    // The currency and the callback are copied first, because closing the route may destroy this
    // sheet with its model and members.
    const Currency picked = *currency;
    const OnPicked onPicked = _onPicked;
    OverlayRoute::closeRouteOf(this);
    if (onPicked) onPicked(picked);
}
