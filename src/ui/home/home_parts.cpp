#include "ui/home/home_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "book/book_manager.h"
#include "core/eventbus/event_names.h"
#include "core/home/home_data_provider.h"
#include "core/home/home_time_provider.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/home/home_watch.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

// The period one step before or after: months and years step, all time stays.
DateFilter homePartsStep(const DateFilter& filter, int step) {
    if (filter.isMonthFilter()) {
        const QDate d = QDate(int(filter.year), int(filter.month), 1).addMonths(step);
        return DateFilter::create(d.year(), d.month());
    }
    if (filter.isYearFilter()) return DateFilter::create(filter.year + step);
    return filter;
}

QToolButton* homePartsArrow(QWidget* parent, bool next) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setText(next ? QStringLiteral("›") : QStringLiteral("‹"));
    base::followTheme(button, [button] {
        QFont f = button->font();
        f.setPixelSize(22);
        button->setFont(f);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; padding: 0 6px; }")
                                  .arg(base::theme().appBarForeground.name()));
    });
    return button;
}

QWidget* homePartsEmpty(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedHeight(0);
    return w;
}

// A rounded card of the theme's card colour.
QWidget* homePartsCard(QWidget* parent, QVBoxLayout** column) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("HomePartCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    base::followTheme(card, [card] {
        card->setStyleSheet(QStringLiteral("#HomePartCard { background: %1; border-radius: 10px; }")
                                .arg(base::theme().cardColor.name()));
    });
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(16, 14, 16, 14);
    (*column)->setSpacing(6);
    return card;
}

// The period's sums of the home data, as one line each.
void homePartsFillSums(QLabel* balance, QLabel* line) {
    const HomePageDataList& data = homeDataProvider().value();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    const S& s = S::current();
    balance->setText(s.balance() + QStringLiteral("  ") + date_utils::formatMoney(data.getYuE(), -1, sign));
    line->setText(s.income() + QStringLiteral(" ") + date_utils::formatMoney(data.totalIncome(), -1, sign) +
                  QStringLiteral("    ") + s.spend() + QStringLiteral(" ") +
                  date_utils::formatMoney(data.totalSpend(), -1, sign));
}

QWidget* homePartsSumsCard(QWidget* parent, bool withTitle) {
    QVBoxLayout* column = nullptr;
    QWidget* card = homePartsCard(parent, &column);
    auto* title = new QLabel(card);
    auto* balance = new QLabel(card);
    auto* line = new QLabel(card);
    title->setVisible(withTitle);
    column->addWidget(title);
    column->addWidget(balance);
    column->addWidget(line);
    auto fill = [title, balance, line] {
        title->setText(homeDataProvider().value().dateFilter.getTitleForStat());
        homePartsFillSums(balance, line);
    };
    base::followTheme(card, [title, balance, line] {
        const ThemeData& t = base::theme();
        base::styleLabel(title, 13, 400, t.textSubtitle);
        base::styleLabel(balance, 20, 700, t.textMain);
        base::styleLabel(line, 13, 400, t.textSubtitle);
    });
    base::followLanguage(card, fill);
    home_watch::watch(card, homeDataProvider(), fill);
    return card;
}

}  // namespace

namespace home_parts {

QWidget* makeMonthBar(QWidget* parent, std::function<void(const DateFilter&)> onPicked) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("HomeMonthBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* previous = homePartsArrow(bar, false);
    auto* title = new QToolButton(bar);
    title->setObjectName(QStringLiteral("HomeMonthBarTitle"));
    title->setAutoRaise(true);
    title->setCursor(Qt::PointingHandCursor);
    auto* next = homePartsArrow(bar, true);
    row->addWidget(previous);
    row->addWidget(title);
    row->addWidget(next);
    auto fill = [title, previous, next] {
        const DateFilter& f = homeTimeProvider().value();
        title->setText(f.getTitleForStat());
        previous->setEnabled(!f.isAll());
        next->setEnabled(!f.isAll());
    };
    base::followTheme(title, [title] {
        QFont f = title->font();
        f.setPixelSize(17);
        f.setBold(true);
        title->setFont(f);
        title->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; padding: 0 4px; }")
                                 .arg(base::theme().appBarForeground.name()));
    });
    base::followLanguage(bar, fill);
    home_watch::watch(bar, homeTimeProvider(), fill);
    auto pick = std::make_shared<std::function<void(const DateFilter&)>>(std::move(onPicked));
    QObject::connect(previous, &QToolButton::clicked, bar,
                     [pick] { (*pick)(homePartsStep(homeTimeProvider().value(), -1)); });
    QObject::connect(next, &QToolButton::clicked, bar, [pick] { (*pick)(homePartsStep(homeTimeProvider().value(), 1)); });
    QObject::connect(title, &QToolButton::clicked, bar, [bar, pick] {
        showMonthPicker(bar, homeTimeProvider().value(), [pick](const DateFilter& f) { (*pick)(f); });
    });
    return bar;
}

QWidget* makeMainHeader(QWidget* parent) { return homePartsSumsCard(parent, true); }

QWidget* makeSyncEntry(QWidget* parent) { return homePartsEmpty(parent); }

QWidget* makeBudgetEntryForMobile(QWidget* parent) { return homePartsEmpty(parent); }

QWidget* makeWeeklyEntry(QWidget*) { return nullptr; }

QWidget* makeBookEntryForPC(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("HomeBookEntry"));
    auto fill = [label] {
        const std::optional<Book>& book = BookManager::instance().currentBook();
        label->setText(book && book->name ? *book->name : QString());
    };
    base::followTheme(label, [label] { base::styleLabel(label, 18, 700, base::theme().appBarForeground); });
    fill();
    home_watch::listen(label, EventNames::bookSwitch, [fill](const QVariant&) { fill(); });
    home_watch::listen(label, EventNames::bookSubmit, [fill](const QVariant&) { fill(); });
    return label;
}

QWidget* makeMainBillListForPC(QWidget* parent) {
    auto* list = new BillListView(parent);
    list->setObjectName(QStringLiteral("HomeBillListForPC"));
    auto fill = [list] { list->billModel()->setRows(homeDataProvider().value().list()); };
    fill();
    home_watch::watch(list, homeDataProvider(), fill);
    return list;
}

QWidget* makeDashboardColumn(QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 8, 16);
    layout->addWidget(homePartsSumsCard(column, true));
    layout->addStretch();
    return column;
}

}  // namespace home_parts
