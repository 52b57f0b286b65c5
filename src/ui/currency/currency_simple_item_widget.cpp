/*
 * Lays out and paints one currency row from the model's currency and optional price. The row
 * height and the logo box both depend on whether the window counts as mobile, so sizeHint and
 * paint ask the same helpers. Paint works from the outside in: logo at the left, price block at
 * the right, and the name in what remains. Base currency and theme are read on each paint, so a
 * repaint is enough to show a change of either in the labels.
 */
#include "ui/currency/currency_simple_item_widget.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/theme/theme_helper.h"
#include "currency/base_currency_notifier.h"
#include "responsive/responsive.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_row_painter.h"

int CurrencySimpleItemWidget::rowHeight(const QWidget* widget) {
    const bool mobile = widget && Responsive::isMobile(widget);
    const int spacing = mobile ? 8 : 16;
    // The 38 is the height of the two text lines, 20 and 18. On mobile this gives max(28, 38) + 16
    // = 54, otherwise max(43, 38) + 32 = 75.
    return std::max(int(std::ceil(currency_rows::logoSize(mobile).height())), 38) + 2 * spacing;
}

QSize CurrencySimpleItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A width of 400 stands in when the option has no rectangle yet.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, rowHeight(option.widget));
}

void CurrencySimpleItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // The cast gives null for any other model type, a proxy included, and the row then stays
    // unpainted.
    const auto* model = qobject_cast<const CurrencyListModel*>(index.model());
    const Currency* currency = model ? model->currencyAt(index.row()) : nullptr;
    if (!currency) return;
    const ThemeData& theme = base::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    currency_rows::paintBackground(painter, option, true);
    const bool mobile = option.widget && Responsive::isMobile(option.widget);
    const QRect content = option.rect.adjusted(16, 0, -16, 0);
    const QSizeF logo = currency_rows::logoSize(mobile);
    const QRectF logoBox(content.left(), content.center().y() - logo.height() / 2, logo.width(), logo.height());
    currency_rows::paintLogo(painter, logoBox, *currency, option.widget);
    const int textLeft = int(logoBox.right()) + 12;
    const std::optional<double> price = model->priceAt(index.row());
    const QFont bold = currency_rows::font(theme.bodyMedium.size, 700);
    const QFont small = currency_rows::font(theme.bodySmall.size);
    const QString priceLine = price ? currency_rows::priceText(*price) : QString();
    const QString unitLine = price ? currency_rows::unitText(currency->symbol, baseCurrencyProvider().value()) : QString();
    // The price block is as wide as the wider of its two lines, each measured in the font it is
    // drawn with.
    const int priceWidth = price ? std::max(QFontMetrics(bold).horizontalAdvance(priceLine),
                                            QFontMetrics(small).horizontalAdvance(unitLine)) : 0;
    // In a 400 wide mobile row starting at 0, the content ends at 383 and the text starts at 16 +
    // 42 + 12 = 70. With a price block of 80 the name gets 383 - 70 - 92 = 221 pixels.
    const int nameWidth = content.right() - textLeft - (price ? priceWidth + 12 : 0);
    const int mid = content.center().y();
    // The upper line is aligned to the bottom of its box and the lower one to the top of its own,
    // so both hug the row's middle whatever the font size.
    currency_rows::text(painter, QRect(textLeft, mid - 20, nameWidth, 20), currency->name,
                        currency_rows::font(theme.bodyMedium.size, 500), theme.textMain,
                        Qt::AlignLeft | Qt::AlignBottom);
    currency_rows::text(painter, QRect(textLeft, mid + 1, nameWidth, 18), currency_rows::codeAndSign(*currency), small,
                        theme.textSubtitle, Qt::AlignLeft | Qt::AlignTop);
    if (price) {
        const QRect priceBox(content.right() - priceWidth, mid - 20, priceWidth, 20);
        currency_rows::text(painter, priceBox, priceLine, bold, theme.textMain, Qt::AlignRight | Qt::AlignBottom);
        currency_rows::text(painter, QRect(priceBox.left(), mid + 1, priceWidth, 18), unitLine, small,
                            theme.textSubtitle, Qt::AlignRight | Qt::AlignTop);
    }
    painter->restore();
}
