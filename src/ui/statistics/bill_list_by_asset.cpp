/*
 * Gathers the bills of one asset over a period and sums what went in and out of it. The bills from
 * loadFromDB() come back through items(); flows() sums them, subtitleText() formats the two sums,
 * and buildTitle() puts that text under the title. A single flag decides both whether the initial
 * amount joins the sums and whether its row stands under the title, so the figures and the row
 * agree. The list and the row each keep their own copy of the asset.
 */
#include "ui/statistics/bill_list_by_asset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "bean/billlist/range_bill_lists.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/login_session.h"

namespace {
// An asset without extra data and one whose initial amount is unset both count as 0, so callers
// need no check of their own.
double billListByAssetInit(const Asset& asset) { return asset.extra ? asset.extra->initmoney.value_or(0) : 0; }
}  // namespace

AssetInitValueWidget::AssetInitValueWidget(const Asset& asset, QWidget* parent) : QWidget(parent), _asset(asset) {
    setObjectName(QStringLiteral("AssetInitValueWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(32, 12, 16, 12);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = new QLabel(S::current().asset_init_value(), this);
    auto* day = new QLabel(date_utils::time2ShortDate(asset.createtime), this);
    column->addWidget(title);
    column->addWidget(day);
    row->addLayout(column, 1);
    _amount = new QLabel(amountText(), this);
    _amount->setObjectName(QStringLiteral("AssetInitValueAmount"));
    row->addWidget(_amount);
    base::followTheme(this, [this, title, day] {
        const ThemeData& t = base::theme();
        base::styleLabel(title, 14, 400, t.textMain);
        base::styleLabel(day, 12, 400, t.textSubtitle);
        base::styleLabel(_amount, 14, 600, t.textMain);
    });
}

QString AssetInitValueWidget::amountText() const {
    // The amount keeps its sign here: an initial amount of -200 is formatted as -200, while
    // flows() counts it as 200 of outflow.
    return date_utils::formatMoney(billListByAssetInit(_asset), -1, CurrencyHelper::getAssetSign(&_asset));
}

void AssetInitValueWidget::paintEvent(QPaintEvent*) {
    // The dot of a bill without type, and the divider along the top.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = base::theme();
    painter.setPen(QPen(t.dividerColor, 1));
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.hintColor);
    // The dot spans x 13 to 19, inside the left margin of 32 set in the constructor; a smaller
    // margin could bring the labels under it.
    painter.drawEllipse(QPointF(16, height() / 2.0), 3, 3);
}

BillListByAsset::BillListByAsset(BillListFilterArgs args, Asset asset, bool countInitValue, QWidget* parent)
    : AbsBillListByFilterState(std::move(args), parent), _asset(std::move(asset)), _countInitValue(countInitValue) {
    setObjectName(QStringLiteral("BillListByAsset"));
}

std::optional<QList<Bill>> BillListByAsset::loadFromDB() {
    QList<Bill> out;
    // The end of the period is passed before its start. The result is a list even when no bill is
    // found, never an empty optional.
    for (const auto& b : BillDao().listByAsset(LoginSession::current().loginUserId(), _asset.assetId,
                                               _dateFilter.getEndDayInSec(), _dateFilter.getStartDayInSec()))
        out.append(*b);
    return out;
}

std::pair<double, double> BillListByAsset::flows() const {
    // The group is built afresh from the held bills on each call, so the sums follow items() and
    // nothing cached needs updating.
    RangeBillListSingleGroup list(_asset);
    list.refresh(items());
    double in = list.totalStat.getInflow();
    double out = std::fabs(list.totalStat.getOutflow());
    if (_countInitValue) {
        const double init = billListByAssetInit(_asset);
        // With 100 in and 40 out, an initial amount of 500 gives 600 and 40, and one of -500 gives
        // 100 and 540. Zero takes the second branch and adds nothing.
        if (init > 0) in += init;
        else out += -init;
    }
    return {in, out};
}

QString BillListByAsset::subtitleText() const {
    const S& s = S::current();
    const QString sign = CurrencyHelper::getAssetSign(&_asset);
    const auto [in, out] = flows();
    return s.inflow() + QLatin1Char(':') + date_utils::formatMoney(in, -1, sign) + QStringLiteral(", ") + s.outflow() +
           QLatin1Char(':') + date_utils::formatMoney(out, -1, sign);
}

QWidget* BillListByAsset::buildTitle() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* head = new QWidget(box);
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(16, 12, 16, 12);
    headColumn->setSpacing(4);
    auto* title = new QLabel(titleText(), head);
    title->setObjectName(QStringLiteral("BillListByAssetTitle"));
    auto* sub = new QLabel(subtitleText(), head);
    sub->setObjectName(QStringLiteral("BillListByAssetSubtitle"));
    headColumn->addWidget(title);
    headColumn->addWidget(sub);
    base::followTheme(head, [title, sub] {
        const ThemeData& t = base::theme();
        base::styleLabel(title, 18, 600, t.textMain);
        base::styleLabel(sub, 12, 400, t.textSubtitle);
    });
    column->addWidget(head);
    // Stays null when the initial amount is not counted, so callers of initValueRow() must check
    // for it.
    _initRow = nullptr;
    if (_countInitValue) {
        _initRow = new AssetInitValueWidget(_asset, box);
        column->addWidget(_initRow);
    }
    return box;
}
