#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QStyleOptionViewItem;
class QWidget;
class Currency;

// What the currency rows share when they paint: fonts of the theme, the
// logo box (the code's letters on a tinted card when there is no picture),
// the row's background with its hover and focus marks, and the price texts.
// A logo address is loaded through the image cache; its letters stand in
// while it loads, when it fails, and for a currency without one.
namespace currency_rows {

QFont font(int pixelSize, int weight = 0);
// The logo box: 42 by 28 on phone-sized windows, 64 by 42.67 otherwise.
QSizeF logoSize(bool mobile);
// `view` is repainted once a logo that was still loading has come.
void paintLogo(QPainter* painter, const QRectF& box, const Currency& currency, const QWidget* view = nullptr);
// The row on the card colour, lit while hovered, outlined while it has
// the keyboard focus, with the divider along its bottom.
void paintBackground(QPainter* painter, const QStyleOptionViewItem& option, bool divider);
// "≈" and the price with 6 decimals.
QString priceText(double price);
// "1.0 " code "/" base.
QString unitText(const QString& code, const QString& base);
// The code and sign below the name: code "(" sign ")".
QString codeAndSign(const Currency& currency);
// Text in a box, cut with an ellipsis.
void text(QPainter* painter, const QRect& box, const QString& value, const QFont& font, const QColor& color,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace currency_rows
