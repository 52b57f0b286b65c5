/*
 * Paints asset rows straight onto a QPainter, a plain one and a taller one for credit cards,
 * without any widgets. Both work from the outside in: paintEnd draws the controls at the right
 * edge and returns where the content must stop, the icon takes the left, and the texts share what
 * remains. Nothing is kept between calls, so everything is measured again from the asset, the look
 * and the theme. The paint methods centre their content in the given rectangle, so the heights
 * reported here must leave room for it.
 */
#include "ui/asset/widget/asset_credit_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>

#include "asset/asset_list_texts.h"
#include "bean/asset.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_labels.h"
#include "ui/asset/widget/asset_icon_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

// Sizes are in pixels, like the theme's. A weight of 0 keeps the weight of the given font.
QFont assetWidgetFont(const QFont& base, int pixelSize, int weight = 0) {
    QFont font(base);
    font.setPixelSize(pixelSize);
    if (weight > 0) font.setWeight(QFont::Weight(weight));
    return font;
}

void assetWidgetCheck(QPainter* painter, const QRectF& box, bool checked) {
    const ThemeData& theme = base::theme();
    // Inset by 2 on each side, so the 22 pixel box from paintEnd holds an 18 pixel square.
    const QRectF square = box.adjusted(2, 2, -2, -2);
    painter->save();
    if (checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.colorScheme.secondary);
        painter->drawRoundedRect(square, 3, 3);
        painter->setPen(QPen(Qt::white, 2));
        painter->setBrush(Qt::NoBrush);
        // The tick's three points are fractions of the side, so it scales with the box: at 18
        // pixels they lie near (4, 9.4), (7.6, 13) and (14, 5.4) from the corner.
        const QPointF o = square.topLeft();
        const double w = square.width();
        painter->drawPolyline(
            QPolygonF({o + QPointF(w * 0.22, w * 0.52), o + QPointF(w * 0.42, w * 0.72), o + QPointF(w * 0.78, w * 0.3)}));
    } else {
        painter->setPen(QPen(theme.hintColor, 1.6));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(square, 3, 3);
    }
    painter->restore();
}

// Dividing by 2.0 keeps the half pixel when the spare height is odd; whole-number division would
// lose it.
QRectF assetWidgetIconBox(const QRect& rect) {
    return QRectF(rect.left() + AbsAssetWidget::kPadH, rect.top() + (rect.height() - AssetIconWidget::kSize) / 2.0,
                  AssetIconWidget::kSize, AssetIconWidget::kSize);
}

}  // namespace

// Works from the right edge inwards and returns the x where the row's content has to end. With
// rect.right() at 399 in a sorting row with multiple choice, the handle starts at 367, the check
// box at 336, and 323 is returned. The divider leaves its pen set on the painter, so callers save
// the painter before this call and restore it when done.
int AbsAssetWidget::paintEnd(QPainter* painter, const QRect& rect, const AssetRowLook& look, bool topDivider) {
    const ThemeData& theme = base::theme();
    if (topDivider) {
        painter->setPen(QPen(theme.dividerColor, 0.5));
        // The line starts 12 pixels after the icon, level with the names. Drawn at 0.25, a pen 0.5
        // wide covers exactly the top half pixel of the row.
        painter->drawLine(QPointF(rect.left() + kPadH + AssetIconWidget::kSize + 12, rect.top() + 0.25),
                          QPointF(rect.right(), rect.top() + 0.25));
    }
    // A sort row loses its right inset: the handle sits at the edge.
    int right = rect.right() - (look.sortPosition ? 8 : kPadH);
    if (look.sortPosition) {
        const QRect handle(right - 24, rect.center().y() - 12, 24, 24);
        painter->drawPixmap(handle, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                                       theme.hintColor));
        right = handle.left() - 10;
    }
    if (look.multiple) {
        assetWidgetCheck(painter, QRectF(right - 21, rect.center().y() - 11, 22, 22), look.selected);
        right -= 34;
    }
    return right;
}

// The same for every asset, with or without labels; paint centres whatever there is.
int AssetCommonWidget::height(const Asset&, const AssetRowLook&) { return 60; }

void AssetCommonWidget::paint(QPainter* painter, const QRect& rect, const Asset& asset, const AssetRowLook& look,
                              const QStyleOptionViewItem& option, bool topDivider) {
    const ThemeData& theme = base::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int right = AbsAssetWidget::paintEnd(painter, rect, look, topDivider);
    const QRectF iconBox = assetWidgetIconBox(rect);
    AssetIconWidget::paint(*painter, iconBox, asset.icon.value_or(QString()), QString(), const_cast<QWidget*>(option.widget));
    const QFont nameFont = assetWidgetFont(option.font, theme.bodyLarge.size);
    const QFontMetrics nameMetrics(nameFont);
    const QString balance = CurrencyHelper::getAssetMoneyFormat(asset);
    // The balance is measured first and gets its full width. The name is cut to what is left, less
    // a gap of 12, and to nothing when the row is too narrow.
    const int balanceWidth = nameMetrics.horizontalAdvance(balance);
    painter->setFont(nameFont);
    painter->setPen(asset.money < 0 ? theme.colorScheme.error : theme.textMain);
    painter->drawText(QRect(right - balanceWidth, rect.top(), balanceWidth, rect.height()), Qt::AlignVCenter | Qt::AlignRight,
                      balance);
    const int left = int(iconBox.right()) + 12;
    const int width = std::max(0, right - balanceWidth - 12 - left);
    const QList<AssetLabels::Kind> labels = AssetLabels::ofCommon(asset, look.showHiddenLabel);
    const int labelHeight = labels.isEmpty() ? 0 : AssetLabels::rowHeight(option.font) + 3;
    // Centres name and labels as one block: in a 60 pixel row, a 20 pixel name with 16 for labels
    // starts at 12, and a name alone at 20.
    const int top = rect.top() + (rect.height() - nameMetrics.height() - labelHeight) / 2;
    painter->setPen(theme.textMain);
    painter->drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      nameMetrics.elidedText(asset.name, Qt::ElideRight, width));
    if (!labels.isEmpty())
        AssetLabels::paintRow(painter, QPoint(left, top + nameMetrics.height() + 3), left + width, labels, option.font);
    painter->restore();
}

int AssetCreditWidget::height(const Asset&, const AssetRowLook&) { return 80; }

void AssetCreditWidget::paint(QPainter* painter, const QRect& rect, const Asset& asset, const AssetRowLook& look,
                              const QStyleOptionViewItem& option, bool topDivider) {
    const ThemeData& theme = base::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int right = AbsAssetWidget::paintEnd(painter, rect, look, topDivider);
    const QRectF iconBox = assetWidgetIconBox(rect);
    AssetIconWidget::paint(*painter, iconBox, asset.icon.value_or(QString()), QString(), const_cast<QWidget*>(option.widget));
    const QFont nameFont = assetWidgetFont(option.font, theme.bodyLarge.size);
    const QFont smallFont = assetWidgetFont(option.font, theme.bodySmall.size);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics smallMetrics(smallFont);
    const int left = int(iconBox.right()) + 12;
    const int width = std::max(0, right - left);
    const int barHeight = 4;
    // The last line holds captions and labels side by side, so it takes the height of the taller
    // one.
    const int third = std::max(smallMetrics.height(), AssetLabels::rowHeight(option.font));
    // Name, bar and last line with 6 between them: 20 + 6 + 4 + 6 + 16 makes 52, which starts 14
    // down in an 80 pixel row.
    const int block = nameMetrics.height() + 6 + barHeight + 6 + third;
    int y = rect.top() + (rect.height() - block) / 2;

    // Name and the raw balance (plans not taken off).
    const QString balance = date_utils::formatMoney(asset.money, -1, CurrencyHelper::getAssetSign(&asset));
    const int balanceWidth = nameMetrics.horizontalAdvance(balance);
    painter->setFont(nameFont);
    painter->setPen(asset.money < 0 ? theme.colorScheme.error : theme.textMain);
    painter->drawText(QRect(right - balanceWidth, y, balanceWidth, nameMetrics.height()), Qt::AlignVCenter | Qt::AlignRight,
                      balance);
    const int nameWidth = std::max(0, width - balanceWidth - 12);
    painter->setPen(theme.textMain);
    painter->drawText(QRect(left, y, nameWidth, nameMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      nameMetrics.elidedText(asset.name, Qt::ElideRight, nameWidth));
    y += nameMetrics.height() + 6;

    // The limit used.
    const AssetCreditFigures figures = AssetCreditFigures::of(asset);
    // One colour for both warnings: the bar of an overdrawn card and a reminder that is an alert.
    const QColor spend = base::getBillColor(0, theme.colorScheme.dark, theme.textMain);
    const QRectF track(left, y, width, barHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(base::withOpacity(theme.colorScheme.secondary, 0.15));
    painter->drawRoundedRect(track, 2, 2);
    // Keeps the fill inside its track: 1.3 fills it completely, and a negative value draws no fill
    // at all.
    const double fraction = std::clamp(figures.fraction, 0.0, 1.0);
    if (fraction > 0) {
        painter->setBrush(figures.overdrawn ? spend : theme.colorScheme.secondary);
        painter->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), 2, 2);
    }
    y += barHeight + 6;

    // Reminder, "No Limit Set", labels; what is available at the end.
    painter->setFont(smallFont);
    // x is where the next text starts and end is where it must stop. The available amount is drawn
    // first and pulls end in by its width plus 8, so the texts from the left cannot run into it.
    int x = left;
    int end = right;
    if (figures.hasLimit) {
        const int w = smallMetrics.horizontalAdvance(figures.availableText);
        painter->setPen(theme.textCaption);
        painter->drawText(QRect(right - w, y, w, third), Qt::AlignVCenter | Qt::AlignRight, figures.availableText);
        end = right - w - 8;
    }
    const AssetPayReminder reminder = AssetPayReminder::of(asset);
    // Draws one text at x, cut to the room left, and moves x past it by 8: a text 100 wide drawn
    // at 60 puts the next at 168. An empty text, or no room, leaves x where it is, so no stray gap
    // appears.
    const auto drawSmall = [&](const QString& text, const QColor& color) {
        if (text.isEmpty() || x >= end) return;
        const QString shown = smallMetrics.elidedText(text, Qt::ElideRight, end - x);
        painter->setPen(color);
        painter->drawText(QRect(x, y, end - x, third), Qt::AlignVCenter | Qt::AlignLeft, shown);
        x += smallMetrics.horizontalAdvance(shown) + 8;
    };
    // The order of these calls is the priority: the reminder takes its room first, then the note
    // about a missing limit, and the labels get the rest up to end.
    drawSmall(reminder.text, reminder.alert ? spend : theme.textCaption);
    if (!figures.hasLimit) drawSmall(S::current().asset_credit_no_limit(), theme.textCaption);
    // Labels can be lower than the line, so they are centred in it to sit level with the texts.
    AssetLabels::paintRow(painter, QPoint(x, y + (third - AssetLabels::rowHeight(option.font)) / 2), end,
                          AssetLabels::ofCredit(asset, look.showHiddenLabel), option.font);
    painter->restore();
}
