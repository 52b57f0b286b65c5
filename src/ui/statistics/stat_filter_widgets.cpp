/*
 * Three controls show and change the filters that the statistics page shares: a date-step bar, a
 * period switch and a currency button. They listen to the StatPageProviders they are given, so a
 * change made elsewhere reaches them through a listener and not through a direct call. A choice
 * made here goes the other way: it is stored in the providers first and bumpRefresh() follows, so
 * that whatever runs on the refresh finds the new filter. Listeners are added in the constructors
 * and removed in the destructors.
 */
#include "ui/statistics/stat_filter_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "stat/stat_filter_providers.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/statistics/widget/date_filter_pick_widget.h"
#include "ui/widget/date_picker_title_widget.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/app_icons.h"
#include "utils/clock.h"


StatDateFilterPickWidget::StatDateFilterPickWidget(std::shared_ptr<StatPageProviders> providers, QWidget* parent)
    : QWidget(parent), _providers(std::move(providers)) {
    setObjectName(QStringLiteral("StatDateFilterPickWidget"));
    auto* column = new QVBoxLayout(this);
    // The 1 px bottom margin leaves room for the hairline that paintEvent() draws under the bar.
    column->setContentsMargins(12, 0, 12, 1);
    // The callbacks hold a QPointer, which turns null once the widget is destroyed, so a late call
    // does nothing instead of reaching a dead object.
    QPointer<StatDateFilterPickWidget> self(this);
    _bar = new DateFilterPickWidget(
        {.dateFilter = _providers->statDateFilterProvider.value(),
         .bookFilter = std::nullopt,
         .onChanged = [self](const DateFilter& f) {
             if (self) self->_change(f.year, f.month);
         },
         .expand = true},
        this);
    _bar->setBookFilter(_providers->statBookFilterProvider);
    column->addWidget(_bar);
    _dateListener = _providers->statDateFilterProvider.addListener([self] {
        if (self) self->_bar->setDateFilter(self->_providers->statDateFilterProvider.value());
    });
    _bookListener = _providers->statBookFilterProvider.addListener([self] {
        if (self) self->_bar->setBookFilter(self->_providers->statBookFilterProvider);
    });
}

// The providers are shared and can outlive this widget, so its listeners must be taken off with
// the ids that addListener() returned.
StatDateFilterPickWidget::~StatDateFilterPickWidget() {
    _providers->statDateFilterProvider.removeListener(_dateListener);
    _providers->statBookFilterProvider.removeListener(_bookListener);
}

// Accepts a step at most once in 300 ms. After one accepted at 1000, a call at 1299 is dropped and
// one at 1300 passes. A dropped call leaves _lastChangeTime alone, so a held key still gets a step
// through now and then. The start value -1 means that nothing was accepted yet, which lets the
// first call pass.
void StatDateFilterPickWidget::_change(qint64 year, qint64 month) {
    const qint64 now = zelto::clock::nowMs();
    if (_lastChangeTime >= 0 && now - _lastChangeTime < 300) return;
    _lastChangeTime = now;
    _providers->setDate(DateFilter::create(year, month));
    _providers->bumpRefresh();
}

void StatDateFilterPickWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), base::theme().dividerColor);
}

StatTitleWidget2::StatTitleWidget2(std::shared_ptr<StatPageProviders> providers, QWidget* parent)
    : QWidget(parent), _providers(std::move(providers)) {
    setObjectName(QStringLiteral("StatTitleWidget2"));
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(0, 0, 0, 0);
    _rebuild();
    QPointer<StatTitleWidget2> self(this);
    _dateListener = _providers->statDateFilterProvider.addListener([self] {
        if (self) self->_rebuild();
    });
}

StatTitleWidget2::~StatTitleWidget2() { _providers->statDateFilterProvider.removeListener(_dateListener); }

void StatTitleWidget2::_rebuild() {
    // A pick in the switch changes the period, and the period's listener leads back here, so the
    // old switch may still be running its callback. It is hidden at once and deleted later from
    // the event loop.
    if (_switch) {
        _switch->hide();
        _switch->deleteLater();
    }
    QPointer<StatTitleWidget2> self(this);
    _switch = new DatePickerTitleWidget(
        _providers->statDateFilterProvider.value(),
        [self](const DateFilter& picked) {
            if (!self) return;
            self->_providers->setDate(DateFilter::create(picked.year, picked.month));
            self->_providers->bumpRefresh();
        },
        this);
    _row->addWidget(_switch);
}

BillStatCurrencyActionButton::BillStatCurrencyActionButton(std::shared_ptr<StatPageProviders> providers,
                                                           QWidget* parent)
    : QToolButton(parent), _providers(std::move(providers)) {
    setObjectName(QStringLiteral("BillStatCurrencyActionButton"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, &BillStatCurrencyActionButton::_showCurrencyList);
    QPointer<BillStatCurrencyActionButton> self(this);
    _currencyListener = _providers->statCurrencyFilterProvider.addListener([self] {
        if (self) self->_refresh();
    });
    // The icon is drawn in a theme colour, so it has to be made again when the theme changes.
    base::followTheme(this, [this] { _refresh(); });
    _refresh();
}

BillStatCurrencyActionButton::~BillStatCurrencyActionButton() {
    _providers->statCurrencyFilterProvider.removeListener(_currencyListener);
}

// Replaces the codes on offer and leaves the chosen currency in the providers as it is.
void BillStatCurrencyActionButton::setCurrencies(const QStringList& codes) {
    _codes = codes;
    _refresh();
}

void BillStatCurrencyActionButton::_refresh() {
    setVisible(_codes.size() >= 2);
    const auto& chosen = _providers->statCurrencyFilterProvider.value();
    const ThemeData& theme = base::theme();
    if (chosen) {
        setIcon(QIcon());
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setText(chosen->currency);
    } else {
        setText(QString());
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setIcon(QIcon(AppIcons::glyphPixmap(QStringLiteral("currency_exchange"), 24, theme.appBarForeground)));
        setIconSize(QSize(24, 24));
    }
    setToolTip(S::current().currency_list());
}

void BillStatCurrencyActionButton::_showCurrencyList() {
    QPointer<BillStatCurrencyActionButton> self(this);
    QList<ZTSimpleDialogOption*> options;
    options.append(new ZTSimpleDialogOption(S::current().all(), [self] {
        if (self) self->_changeCurrency(QString());
    }, true));
    // The code is captured by value, so an open dialog keeps working after setCurrencies() has
    // replaced the list.
    for (const QString& code : _codes) {
        options.append(new ZTSimpleDialogOption(
            code + QLatin1Char('(') + CurrencyHelper::getCurrencySign(code) + QLatin1Char(')'),
            [self, code] {
                if (self) self->_changeCurrency(code);
            },
            true));
    }
    showSimpleDialog(window(), new ZTSimpleDialogTitle(S::current().currency_list()), options);
}

// The empty code from the "all" option becomes nullopt, the state that _refresh() shows as the
// icon.
void BillStatCurrencyActionButton::_changeCurrency(const QString& code) {
    if (code.isEmpty()) {
        _providers->setCurrency(std::nullopt);
    } else {
        CurrencyFilter filter;
        filter.currency = code;
        _providers->setCurrency(filter);
    }
    _providers->bumpRefresh();
}
