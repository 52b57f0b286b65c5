#include "ui/currency/choose_currency_list_sheet.h"

#include <QListView>
#include <QPointer>

#include "currency/currency_manage_presenter_impl.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_simple_item_widget.h"

namespace {

ModelListSheetOptions chooseCurrencySheetOptions(const QString& title) {
    ModelListSheetOptions options;
    options.title = title;
    return options;
}

}  // namespace

ChooseCurrencyListSheet::ChooseCurrencyListSheet(const QString& title, OnPicked onPicked, QWidget* parent)
    : ModelListSheet(chooseCurrencySheetOptions(title), new CurrencyListModel(), new CurrencySimpleItemWidget, parent),
      _onPicked(std::move(onPicked)), _presenter(std::make_unique<CurrencyManagePresenterImpl>()) {
    setObjectName(QStringLiteral("ChooseCurrencyListSheet"));
    _model = static_cast<CurrencyListModel*>(listView()->model());
    _model->setParent(this);
    setLoading(true);
}

ChooseCurrencyListSheet::~ChooseCurrencyListSheet() = default;

void ChooseCurrencyListSheet::show(QWidget* context, const QString& title, OnPicked onPicked) {
    openSheet(context, [title, onPicked = std::move(onPicked)](QWidget*) {
        return new ChooseCurrencyListSheet(title, onPicked);
    });
}

void ChooseCurrencyListSheet::afterFirstFrame() { loadData(); }

QCoro::Task<> ChooseCurrencyListSheet::loadData() {
    QPointer<ChooseCurrencyListSheet> self(this);
    setLoading(true);
    const QList<Currency> local = co_await _presenter->loadFromDB();
    if (!self || !mounted()) co_return;
    _model->setCurrencies(local, std::nullopt);
    const bool stale = local.isEmpty() || co_await _presenter->needRefresh();
    if (!self || !mounted()) co_return;
    if (stale) {
        const std::optional<QList<Currency>> remote = co_await _presenter->loadFromAPI();
        if (!self || !mounted()) co_return;
        if (remote) _model->setCurrencies(*remote, std::nullopt);
    }
    setLoading(false);
}

void ChooseCurrencyListSheet::onRowActivated(int row) {
    const Currency* currency = _model->currencyAt(row);
    if (!currency) return;
    const Currency picked = *currency;
    const OnPicked onPicked = _onPicked;
    OverlayRoute::closeRouteOf(this);
    if (onPicked) onPicked(picked);
}
