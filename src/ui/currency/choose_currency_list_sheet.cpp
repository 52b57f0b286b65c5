#include "ui/currency/choose_currency_list_sheet.h"

#include <QListView>
#include <QPointer>

#include "currency/currency_manage_presenter_impl.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/currency_list_model.h"

namespace {

ModelListSheetOptions chooseCurrencySheetOptions(const QString& title) {
    ModelListSheetOptions options;
    options.title = title;
    return options;
}

}  // namespace

ChooseCurrencyListSheet::ChooseCurrencyListSheet(const QString& title, OnPicked onPicked, QWidget* parent)
    : CurrencyPickSheet(chooseCurrencySheetOptions(title), std::move(onPicked), parent) {
    setObjectName(QStringLiteral("ChooseCurrencyListSheet"));
    setLoading(true);
    // A language switch loads the list again as the sheet opens with it:
    // the names are fetched anew when the stored ones are of another
    // language.
    QPointer<ChooseCurrencyListSheet> self(this);
    followLanguage(this, [self] {
        if (self) self->loadData();
    });
}

ChooseCurrencyListSheet::~ChooseCurrencyListSheet() = default;

void ChooseCurrencyListSheet::show(QWidget* context, const QString& title, OnPicked onPicked) {
    openSheet(context, [title, onPicked = std::move(onPicked)](QWidget*) {
        return new ChooseCurrencyListSheet(title, onPicked);
    });
}

void ChooseCurrencyListSheet::afterFirstFrame() {
    // Closing the sheet ends its work with the server at once; the sheet
    // itself goes a little later.
    if (OverlayRoute* route = OverlayRoute::of(this)) connect(route, &OverlayRoute::closed, this, [this] { presenter().stop(); });
    loadData();
}

QCoro::Task<> ChooseCurrencyListSheet::loadData() {
    QPointer<ChooseCurrencyListSheet> self(this);
    // Only the latest load shows what it read (a language switch starts one
    // while another may still wait for the server).
    const int run = ++_loadRun;
    const auto current = [self, run] { return self && self->mounted() && self->_loadRun == run; };
    setLoading(true);
    const QList<Currency> local = co_await presenter().loadFromDB();
    if (!current()) co_return;
    _model->setCurrencies(local, std::nullopt);
    const bool stale = local.isEmpty() || co_await presenter().needRefresh();
    if (!current()) co_return;
    if (stale) {
        const std::optional<QList<Currency>> remote = co_await presenter().loadFromAPI();
        if (!current()) co_return;
        if (remote) _model->setCurrencies(*remote, std::nullopt);
    }
    setLoading(false);
}
