#include "ui/currency/choose_currency_list_sheet.h"

#include <QListView>
#include <QPointer>

#include "currency/currency_manage_presenter_impl.h"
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
    const QList<Currency> local = co_await presenter().loadFromDB();
    if (!self || !mounted()) co_return;
    _model->setCurrencies(local, std::nullopt);
    const bool stale = local.isEmpty() || co_await presenter().needRefresh();
    if (!self || !mounted()) co_return;
    if (stale) {
        const std::optional<QList<Currency>> remote = co_await presenter().loadFromAPI();
        if (!self || !mounted()) co_return;
        if (remote) _model->setCurrencies(*remote, std::nullopt);
    }
    setLoading(false);
}
