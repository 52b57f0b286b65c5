/*
 * Fills a pick sheet with the selected currencies in up to two rounds: the local list first, then
 * the list read again after a fetch if the stored one was stale. The first frame and each
 * selection change start a load, and a run counter lets the newest load win. A new base currency
 * only recomputes the prices of the rows already shown.
 */
#include "ui/currency/selected_currency_list_sheet.h"

#include <QListView>
#include <QPointer>

#include "core/eventbus/event_names.h"
#include "currency/base_currency_notifier.h"
#include "currency/currency_manage_presenter_impl.h"
#include "currency/currency_price_map.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_manage_page.h"

namespace {

ModelListSheetOptions selectedCurrencySheetOptions(const QString& title) {
    ModelListSheetOptions options;
    options.title = title;
    ActionItem manage;
    manage.text = S::current().common_manage();
    options.actions.append(manage);
    options.onAction = [](QWidget* sheet, int) { CurrencyManagePage::show(sheet); };
    return options;
}

}  // namespace

SelectedCurrencyListSheet::SelectedCurrencyListSheet(const QString& title, OnPicked onPicked, QWidget* parent)
    : CurrencyPickSheet(selectedCurrencySheetOptions(title), std::move(onPicked), parent) {
    setObjectName(QStringLiteral("SelectedCurrencyListSheet"));
    // Prices are computed from the list in showList, so passing the current rows through it again
    // refreshes them without a load. The destructor removes this listener because it captures
    // this.
    _baseListener = baseCurrencyProvider().addListener([this] { showList(_model->currencies()); });
    setLoading(true);
}

SelectedCurrencyListSheet::~SelectedCurrencyListSheet() { baseCurrencyProvider().removeListener(_baseListener); }

void SelectedCurrencyListSheet::show(QWidget* context, const QString& title, OnPicked onPicked) {
    openSheet(context, [title, onPicked = std::move(onPicked)](QWidget*) {
        return new SelectedCurrencyListSheet(title, [onPicked](const Currency& currency) {
            if (onPicked) onPicked(currency);
        });
    });
}

std::optional<BaseState::EventMap> SelectedCurrencyListSheet::initEventBus() {
    EventMap events;
    events.emplace_back(QString(EventNames::currencySelectChange), handler([this](const QVariant&) { loadData(); }));
    return events;
}

void SelectedCurrencyListSheet::afterFirstFrame() { loadData(); }

void SelectedCurrencyListSheet::showList(const QList<Currency>& list) {
    // The price map holds the listed currencies only: without the base
    // currency among them the prices are the raw ones.
    _model->setCurrencies(list, currency_price_map::fromList(list));
}

QCoro::Task<> SelectedCurrencyListSheet::loadData() {
    QPointer<SelectedCurrencyListSheet> self(this);
    // Each load takes the next number. If a selection change starts run 2 while run 1 is waiting,
    // run 1 resumes, sees 1 != 2 and stops, leaving the rows and the loading state to run 2.
    const quint64 run = ++_run;
    setLoading(true);
    const QList<Currency> local = co_await presenter().listSelected();
    // Checked after each wait, since the sheet may have been closed or destroyed meanwhile; self
    // is tested first because the other two read members.
    if (!self || !mounted() || run != _run) co_return;
    showList(local);
    const bool stale = co_await presenter().needRefresh();
    if (!self || !mounted() || run != _run) co_return;
    if (stale) {
        co_await presenter().loadFromAPI();
        if (!self || !mounted() || run != _run) co_return;
        // The stored selection again, also after a failed fetch.
        const QList<Currency> again = co_await presenter().listSelected();
        if (!self || !mounted() || run != _run) co_return;
        showList(again);
    }
    // Reached only by the newest run, so an older one cannot end the loading state early.
    setLoading(false);
}
