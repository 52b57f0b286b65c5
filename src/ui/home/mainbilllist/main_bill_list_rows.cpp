#include "ui/home/mainbilllist/main_bill_list_rows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/home/home_parts.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

void mainBillRowsCardStyle(QWidget* card, const QString& name) {
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    base::followTheme(card, [card, name] {
        card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                                .arg(name, base::theme().cardColor.name()));
    });
}

QLabel* mainBillRowsArrow(QWidget* parent) {
    auto* arrow = new QLabel(parent);
    base::followTheme(arrow, [arrow] {
        arrow->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 18, base::theme().hintColor));
    });
    return arrow;
}

}  // namespace

MainBillListTopHeaderMobile::MainBillListTopHeaderMobile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainBillListTopHeaderMobile"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* header = home_parts::makeMainHeader(this)) layout->addWidget(header);
}

void MainBillListTopHeaderMobile::tap() {
    app_pages::openPlaceholder(this, QStringLiteral("BillStatPage"), QStringLiteral("filter=") + _filter.getValue());
}

void MainBillListTopHeaderMobile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tap();
}

BaoXiaoEntryWidget::BaoXiaoEntryWidget(QWidget* parent) : QWidget(parent) {
    mainBillRowsCardStyle(this, QStringLiteral("BaoXiaoEntryWidget"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 10, 12);
    _title = new QLabel(this);
    _value = new QLabel(this);
    _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_title);
    row->addWidget(_value, 1);
    row->addWidget(mainBillRowsArrow(this));
    base::followTheme(this, [this] {
        base::styleLabel(_title, 14, 700, base::theme().textMain);
        base::styleLabel(_value, 13, 400, base::theme().textSubtitle);
    });
}

void BaoXiaoEntryWidget::setValues(double total, double notYet, const DateFilter& filter) {
    const S& s = S::current();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    _title->setText(filter.isMonthFilter() ? s.baoxiao_title_month() : s.baoxiao_title_all());
    const QString state = notYet > 0 ? s.baoxiao_not_short() + QLatin1Char(':') + date_utils::formatMoney(notYet, -1, sign)
                                     : s.baoxiao_has_done();
    _value->setText(state + QLatin1Char(' ') + s.total() + QLatin1Char(':') + date_utils::formatMoney(total, -1, sign));
}

QString BaoXiaoEntryWidget::titleText() const { return _title->text(); }
QString BaoXiaoEntryWidget::valueText() const { return _value->text(); }

void BaoXiaoEntryWidget::tap() { app_pages::openPlaceholder(this, QStringLiteral("BxManagePage"), QStringLiteral("tab=0")); }

void BaoXiaoEntryWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tap();
}

void BaoXiaoEntryWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) tap();
    else QWidget::keyPressEvent(event);
}

MainBillListEmptyWidget::MainBillListEmptyWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainBillListEmptyWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 24);
    EmptyListHintWidget::Options options;
    options.showImage = true;
    options.imageAsset = QStringLiteral("assets/icons/ic_main_empty.svg");
    options.imageHeight = 200;
    options.title = S::current().main_bill_empty_title();
    options.hint = S::current().main_bill_empty_hint();
    layout->addWidget(new EmptyListHintWidget(options, this));
}

LoginTipsRow::LoginTipsRow(QWidget* parent) : QWidget(parent) {
    mainBillRowsCardStyle(this, QStringLiteral("LoginTipsRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    auto* text = new QLabel(S::current().login_tip_without_login_hint(), this);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    row->addWidget(mainBillRowsArrow(this));
    base::followTheme(this, [text] { base::styleLabel(text, 12, 400, base::theme().textSubtitle); });
}

void LoginTipsRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) app_pages::openPlaceholder(this, QStringLiteral("LoginPage"));
}

LoginTipsWidget::LoginTipsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoginTipsWidget"));
    const S& s = S::current();
    // A readable column in the middle of wide windows.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(this);
    inner->setMaximumWidth(480);
    outer->addWidget(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(14);
    struct Tip {
        QString title;
        QString hint;
    };
    const Tip tips[] = {{s.login_tip_cloud(), s.login_tip_cloud_hint()},
                        {s.login_tip_offline(), s.login_tip_offline_hint()},
                        {s.statistics_title(), s.login_tip_stat_hint()},
                        {s.asset_title_short(), s.login_tip_asset_hint()}};
    QList<QLabel*> titles;
    QList<QLabel*> hints;
    column->addStretch(1);
    for (const Tip& tip : tips) {
        auto* card = new QWidget(inner);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* title = new QLabel(tip.title, card);
        auto* hint = new QLabel(tip.hint, card);
        hint->setWordWrap(true);
        lines->addWidget(title);
        lines->addWidget(hint);
        titles << title;
        hints << hint;
        column->addWidget(card);
    }
    auto* login = new QPushButton(s.login_tip_now(), inner);
    login->setObjectName(QStringLiteral("LoginTipsLogin"));
    login->setCursor(Qt::PointingHandCursor);
    login->setMinimumHeight(44);
    auto* tryIt = new QPushButton(s.login_tip_try(), inner);
    tryIt->setObjectName(QStringLiteral("LoginTipsTry"));
    tryIt->setCursor(Qt::PointingHandCursor);
    tryIt->setMinimumHeight(44);
    auto* note = new QLabel(s.login_tip_without_login_hint(), inner);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(login);
    column->addWidget(tryIt);
    column->addWidget(note);
    column->addStretch(2);
    QObject::connect(login, &QPushButton::clicked, this,
                     [this] { app_pages::openPlaceholder(this, QStringLiteral("LoginPage")); });
    QObject::connect(tryIt, &QPushButton::clicked, this, [this] { app_pages::openSubmitBill(this); });
    base::followTheme(this, [titles, hints, note, login, tryIt] {
        const ThemeData& t = base::theme();
        for (QLabel* l : titles) base::styleLabel(l, 15, 700, t.textMain);
        for (QLabel* l : hints) base::styleLabel(l, 13, 400, t.textSubtitle);
        base::styleLabel(note, 12, 400, t.hintColor);
        login->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px; "
                                            "font-weight: 600; font-size: 15px; }")
                                 .arg(t.colorScheme.secondary.name(), t.colorScheme.onSecondary.name()));
        tryIt->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                            "border-radius: 22px; font-size: 15px; }")
                                 .arg(t.colorScheme.secondary.name()));
    });
}
