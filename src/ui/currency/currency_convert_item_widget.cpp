/*
 * Paints one row of a currency total and builds the texts in it. paint() takes the code and amount
 * from the model by row, looks up the price in the model's price map, and passes them to
 * amountText() and convertLine(). Those helpers are static and work on plain values, so they need
 * neither a model nor a painter.
 */
#include "ui/currency/currency_convert_item_widget.h"

#include <QPainter>

#include "core/theme/theme_helper.h"
#include "currency/base_currency_notifier.h"
#include "currency/currency_convertor.h"
#include "currency/currency_helper.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_row_painter.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/zt_money_formatter.h"

QString CurrencyConvertItemWidget::shortestPrice(double price) { return ZTMoneyFormatter::plainText(price); }

QString CurrencyConvertItemWidget::amountText(const QString& code, double amount) {
    return date_utils::formatMoney(amount, -1, CurrencyHelper::getCurrencySign(code));
}

QString CurrencyConvertItemWidget::convertLine(const QString& code, double amount, double price) {
    // The product is taken from the raw amount and price and formatted last, so the rounding of
    // the shown texts does not enter it. For amount 10 and price 7.2 the result formatted is 72.
    const QString converted =
        date_utils::formatMoney(Decimal::multiple(amount, price), -1, CurrencyHelper::getBaseCurrencySign());
    return amountText(code, amount) + QStringLiteral(" * ") + shortestPrice(price) + QStringLiteral(" ≈ ") + converted;
}

QSize CurrencyConvertItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // An option without a width gets 400 instead. Of the 64 in height, the margins of 12 leave 40
    // for the two lines.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, 64);
}

void CurrencyConvertItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const auto* model = qobject_cast<const CurrencyConvertListModel*>(index.model());
    // The cast gives null for another model type, a proxy model included, and the row then stays
    // unpainted.
    if (!model) return;
    const ThemeData& theme = base::theme();
    const QString code = model->codeAt(index.row());
    const double amount = model->amountAt(index.row());
    const double price = CurrencyConvertor::getCurrencyPrice(model->priceMap(), code);
    // The view uses the same painter for the rows that follow, so its state is put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    currency_rows::paintBackground(painter, option, true);
    const QRect content = option.rect.adjusted(12, 12, -12, -12);
    const int mid = content.center().y();
    currency_rows::text(painter, QRect(content.left(), content.top(), 80, content.height()), code,
                        currency_rows::font(theme.bodyLarge.size, 700), theme.textMain);
    const QRect right(content.left() + 88, content.top(), content.width() - 88, content.height());
    currency_rows::text(painter, QRect(right.left(), content.top(), right.width(), mid - content.top()),
                        amountText(code, amount), currency_rows::font(theme.bodyLarge.size, 500), theme.textMain,
                        Qt::AlignRight | Qt::AlignVCenter);
    currency_rows::text(painter, QRect(right.left(), mid, right.width(), content.bottom() - mid),
                        convertLine(code, amount, price), currency_rows::font(theme.bodySmall.size), theme.textSubtitle,
                        Qt::AlignRight | Qt::AlignVCenter);
    painter->restore();
}
