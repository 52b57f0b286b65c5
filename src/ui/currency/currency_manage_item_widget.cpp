/*
 * Paints a currency row of the management list: logo, name column, price column and switch.
 * sizeHint() first asks the page's row widgets for a height and otherwise uses the common currency
 * row height. paint() places the switch first and shares out the room left between it and the
 * logo. The delegate keeps no selection state; the switch is drawn from the record in the model,
 * so a change there shows on the next repaint.
 */
#include "ui/currency/currency_manage_item_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "currency/base_currency_notifier.h"
#include "responsive/responsive.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_row_painter.h"
#include "ui/currency/currency_simple_item_widget.h"
#include "ui/widget/list_row_widgets.h"
#include "ui/widget/zt_widget_support.h"

QRect CurrencyManageItemWidget::switchRect(const QRect& row) {
    // For a row 400 wide and 64 high at the origin, right() is 399 and the centre is at y 31,
    // which puts the switch at x 339, y 19.
    return QRect(row.right() - 16 - 44, row.center().y() - 12, 44, 24);
}

QSize CurrencyManageItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (_widgets) {
        const int height = _widgets->heightOf(index.row());
        // A negative height means that the row has no widget, and the currency height below
        // applies.
        if (height >= 0) return QSize(option.rect.width() > 0 ? option.rect.width() : 400, height);
    }
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, CurrencySimpleItemWidget::rowHeight(option.widget));
}

void CurrencyManageItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const auto* model = qobject_cast<const CurrencyListModel*>(index.model());
    const Currency* currency = model ? model->currencyAt(index.row()) : nullptr;
    // Leading rows have no currency, so the area under the page's own widget is left alone.
    if (!currency) return;
    const ThemeData& theme = base::theme();
    // rowCount() includes the leading rows, as index.row() does, so the two can be compared
    // directly.
    const bool last = index.row() == model->rowCount() - 1;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (last) {
        // The rounded bottom of the card the list forms.
        QPainterPath path;
        const QRectF r(option.rect);
        // The top corners stay square because the card goes on above this row; only the bottom
        // ones are curved, by 8 pixels.
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.right(), r.bottom() - 8);
        path.quadTo(r.right(), r.bottom(), r.right() - 8, r.bottom());
        path.lineTo(r.left() + 8, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 8);
        path.closeSubpath();
        // The clip has to be set before the background is painted, or its corners would stay
        // square. restore() at the end removes it for the next row.
        painter->setClipPath(path);
    }
    currency_rows::paintBackground(painter, option, !last);
    const bool mobile = option.widget && Responsive::isMobile(option.widget);
    const QRect content = option.rect.adjusted(16, 0, -16, 0);
    const QSizeF logo = currency_rows::logoSize(mobile);
    const QRectF logoBox(content.left(), content.center().y() - logo.height() / 2, logo.width(), logo.height());
    currency_rows::paintLogo(painter, logoBox, *currency, option.widget);
    const QRect toggle = switchRect(option.rect);
    // Name column and price column share the room between logo and switch.
    const int left = int(logoBox.right()) + 12;
    const int room = toggle.left() - 8 - left;
    // Multiplied before dividing, since 5 / 11 alone is 0 in integers. With the switch at 339 and
    // a logo 32 wide, left is 60 and room 271: the name gets 123, the price starts at 191 and gets
    // 140.
    const int nameWidth = room * 5 / 11;
    const int priceLeft = left + nameWidth + 8;
    const int priceWidth = toggle.left() - 8 - priceLeft;
    const int mid = content.center().y();
    const QFont small = currency_rows::font(theme.bodySmall.size);
    // The upper text is aligned to its bottom and the lower one to its top, so both lines keep
    // close to the row's centre whatever the font size.
    currency_rows::text(painter, QRect(left, mid - 20, nameWidth, 20), currency->name,
                        currency_rows::font(theme.bodyMedium.size, 500), theme.textMain, Qt::AlignLeft | Qt::AlignBottom);
    currency_rows::text(painter, QRect(left, mid + 1, nameWidth, 18), currency_rows::codeAndSign(*currency), small,
                        theme.textSubtitle, Qt::AlignLeft | Qt::AlignTop);
    // A row without a price is painted with the price 0.
    const double price = model->priceAt(index.row()).value_or(0);
    currency_rows::text(painter, QRect(priceLeft, mid - 20, priceWidth, 20), currency_rows::priceText(price),
                        currency_rows::font(theme.bodyMedium.size, 700), theme.textMain, Qt::AlignLeft | Qt::AlignBottom);
    // The base currency is read at paint time, so a change of it needs a repaint to show.
    currency_rows::text(painter, QRect(priceLeft, mid + 1, priceWidth, 18),
                        currency_rows::unitText(currency->symbol, baseCurrencyProvider().value()), small,
                        theme.textSubtitle, Qt::AlignLeft | Qt::AlignTop);
    // The switch: a track in the secondary colour while on, a knob.
    const bool on = currency->iscommon == 1;
    QPainterPath track;
    track.addRoundedRect(QRectF(toggle), toggle.height() / 2.0, toggle.height() / 2.0);
    painter->fillPath(track, on ? theme.colorScheme.secondary : base::withOpacity(theme.textSubtitle, 0.35));
    const qreal knob = toggle.height() - 4;
    // right() lies one pixel inside the true edge, hence the extra 1. For a switch at 339 the knob
    // of 20 runs from 361 to 381 when on, leaving 2 pixels to the edge at 383, the same gap as at
    // the left when off.
    const QRectF knobBox(on ? toggle.right() - knob - 1 : toggle.left() + 2, toggle.top() + 2, knob, knob);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(knobBox);
    painter->restore();
}
