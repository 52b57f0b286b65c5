/*
 * Shows the amounts of a currency set as converted rows in a list sheet. The constructor hands the
 * base a new model and row painter, then fills the model once from the set and the price map. A
 * change of the base currency only triggers a repaint, and the rows are not set again.
 */
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"

#include <QListView>

#include "currency/base_currency_notifier.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/currency/currency_convert_item_widget.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_manage_page.h"

namespace {

ModelListSheetOptions currencySetDetailOptions(const CurrencySetDetailSheet::Options& options) {
    ModelListSheetOptions out;
    out.title = options.title;
    out.subTitle = options.subTitle;
    out.shrinkWrap = options.shrinkWrap;
    ActionItem rate;
    rate.text = S::current().currency_price();
    out.actions.append(rate);
    // The sheet itself serves as the context from which the management page is opened.
    out.onAction = [](QWidget* sheet, int) { CurrencyManagePage::show(sheet); };
    return out;
}

}  // namespace

CurrencySetDetailSheet::CurrencySetDetailSheet(Options options, std::optional<AssetCurrencySet> moneySet,
                                               std::optional<CurrencyPriceMap> priceMap, QWidget* parent)
    : ModelListSheet(currencySetDetailOptions(options), new CurrencyConvertListModel(),
                     new CurrencyConvertItemWidget, parent),
      _moneySet(std::move(moneySet)) {
    setObjectName(QStringLiteral("CurrencySetDetailSheet"));
    // The static cast relies on the base constructor having been given a CurrencyConvertListModel
    // just above; change the two together.
    _model = static_cast<CurrencyConvertListModel*>(listView()->model());
    _model->setParent(this);
    // Without a set the model gets an empty map and the list has no rows.
    _model->setRows(_moneySet ? _moneySet->currencyMap : CurrencyMoneyMap(), priceMap);
    _baseListener = baseCurrencyProvider().addListener([this] { listView()->viewport()->update(); });
}

// The listener captures this, so it must be removed before the sheet is gone, or the next base
// currency change would call into a destroyed object.
CurrencySetDetailSheet::~CurrencySetDetailSheet() { baseCurrencyProvider().removeListener(_baseListener); }

double CurrencySetDetailSheet::getValue(const QString& code) const { return _moneySet ? _moneySet->valueOf(code) : 0; }

void CurrencySetDetailSheet::show(QWidget* context, std::optional<AssetCurrencySet> moneySet,
                                  std::optional<CurrencyPriceMap> priceMap) {
    // The set and prices are moved into the builder, so it does not depend on the arguments of
    // show staying alive.
    openSheet(context, [moneySet = std::move(moneySet), priceMap = std::move(priceMap)](QWidget*) {
        Options options;
        options.title = S::current().currency_convert_detail_title();
        options.subTitle = S::current().currency_update_tips();
        options.shrinkWrap = true;
        return new CurrencySetDetailSheet(options, moneySet, priceMap);
    });
}
