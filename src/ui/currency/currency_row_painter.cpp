/*
 * Draws the pieces a currency row is assembled from, as free functions that keep no state and read
 * the theme at each call. The background has to come first, since it fills the whole row and would
 * cover a logo or text painted earlier. A logo is either a cached network picture or a card with
 * the code's letters. The functions may leave their pen and font set on the painter, so a caller
 * that needs the old ones saves and restores them.
 */
#include "ui/currency/currency_row_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>

#include <QPointer>
#include <QWidget>

#include "bean/currency.h"
#include "imageupload/network_image_cache.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/network_pictures.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/zt_money_formatter.h"

namespace currency_rows {

QFont font(int pixelSize, int weight) {
    // The application's font: the theme's family, then the faces that
    // draw the characters it lacks.
    QFont f;
    f.setPixelSize(pixelSize);
    // A weight of 0, the default argument, keeps the weight of the application's font.
    if (weight > 0) f.setWeight(QFont::Weight(weight));
    return f;
}

QSizeF logoSize(bool mobile) { return mobile ? QSizeF(42, 28) : QSizeF(64, 42.67); }

void paintLogo(QPainter* painter, const QRectF& box, const Currency& currency, const QWidget* view) {
    const ThemeData& theme = base::theme();
    const QString address = currency.logo.value_or(QString());
    if (NetworkImageCache::isLoadable(address)) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The view may be destroyed before the picture arrives; the guarded pointer is then null
        // and no repaint is asked for. A null view simply gets no repaint.
        QPointer<QWidget> target(const_cast<QWidget*>(view));
        QPixmap picture = NetworkPictures::instance().picture(address, (box.size() * ratio).toSize(), std::nullopt, [target] {
            if (target) target->update();
        });
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(ratio);
            QPainterPath clip;
            clip.addRoundedRect(box, 4, 4);
            // Save and restore confine the clip to the picture, otherwise the row's texts would be
            // cut to the logo box too. Intersecting keeps a clip that the caller has already set.
            painter->save();
            painter->setClipPath(clip, Qt::IntersectClip);
            painter->drawPixmap(box, picture, QRectF(picture.rect()));
            painter->restore();
            return;
        }
    }
    // A flag-like card: the code on a tint of the secondary colour, its hue
    // turned by the code so that neighbouring rows differ.
    uint hash = 0;
    // For "USD" (85, 83, 68) the hash runs 85, 2718, 84326, and 84326 % 360 turns the hue by 86
    // degrees. Unsigned arithmetic lets long codes wrap around without harm, and the same code
    // gets the same colour each time.
    for (const QChar c : currency.symbol) hash = hash * 31 + c.unicode();
    QColor tint = theme.colorScheme.secondary.toHsv();
    tint.setHsv(int((tint.hue() + hash % 360) % 360), std::min(tint.saturation(), 140), tint.value());
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    painter->fillPath(path, base::withOpacity(tint, theme.isDark ? 0.35 : 0.18));
    painter->setPen(QPen(base::withOpacity(tint, 0.5), 1));
    painter->drawPath(path);
    // The 28 high phone box gets 11 pixel letters, the 42.67 high one 14.
    painter->setFont(font(box.height() < 32 ? 11 : 14, 700));
    painter->setPen(theme.textMain);
    painter->drawText(box, Qt::AlignCenter, currency.symbol.left(3));
}

void paintBackground(QPainter* painter, const QStyleOptionViewItem& option, bool divider) {
    const ThemeData& theme = base::theme();
    painter->fillRect(option.rect, theme.cardColor);
    if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, base::withOpacity(theme.textMain, 0.04));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme.colorScheme.secondary, 1.5));
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    }
    // QRect's bottom() is the last pixel line inside the row, so the divider does not spill into
    // the next one.
    if (divider) painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), theme.dividerColor);
}

QString priceText(double price) { return QStringLiteral("≈") + ZTMoneyFormatter::format(price, false, false, 6); }

QString unitText(const QString& code, const QString& base) {
    return ZTMoneyFormatter::formatRate(1, 6, 1) + QLatin1Char(' ') + code + QLatin1Char('/') + base;
}

QString codeAndSign(const Currency& currency) {
    return currency.symbol + QLatin1Char('(') + currency.sign + QLatin1Char(')');
}

void text(QPainter* painter, const QRect& box, const QString& value, const QFont& f, const QColor& color,
          Qt::Alignment align) {
    // The width can be zero or negative when a price leaves no room for the name in a narrow row;
    // nothing is drawn then.
    if (box.width() <= 0 || value.isEmpty()) return;
    painter->setFont(f);
    painter->setPen(color);
    painter->drawText(box, int(align) | Qt::TextSingleLine, QFontMetrics(f).elidedText(value, Qt::ElideRight, box.width()));
}

}  // namespace currency_rows
