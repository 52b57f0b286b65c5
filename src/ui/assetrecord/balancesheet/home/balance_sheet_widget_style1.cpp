/*
 * Paints a timeline of monthly balance sheets in an item view and turns clicks on it into
 * callbacks. The delegate casts the index's model back to the list model and reads the sheet from
 * it directly, so the view needs that model without a proxy between. For each row it draws line
 * and marker, then hands the card to static painters that keep no state of their own. Drawing and
 * hit testing share the same geometry functions, so a click lands on what was painted. A sheet
 * that is not set gets a short row without a card and ignores clicks.
 */
#include "ui/assetrecord/balancesheet/home/balance_sheet_widget_style1.h"

#include <QDateTime>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "asset/records/balance_sheet_card_texts.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/base/navigation.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The inset applies at both outer edges of an entry, the gap between marker and card. The
// delegate's paint() and cardRect() both build on the inset, so marker and card move together when
// it changes.
constexpr int kSheetEntryInset = 12;
constexpr int kSheetCardGap = 10;


}  // namespace

// --- model ----------------------------------------------------------------------

void BalanceSheetListModel::setSheets(const QList<BalanceSheetPtr>& sheets) {
    // A full reset makes attached views drop their cached rows and ask again for counts and
    // heights, which differ between sheets that are set and those that are not.
    beginResetModel();
    _sheets = sheets;
    endResetModel();
}

// Any row outside the list gives null, including the -1 of an invalid index, so callers test the
// result instead of the row.
BalanceSheetPtr BalanceSheetListModel::sheetAt(int row) const {
    return row >= 0 && row < _sheets.size() ? _sheets[row] : nullptr;
}

// A flat list: a valid parent is a row, and rows have no children.
int BalanceSheetListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_sheets.size()); }

// The delegate draws from the sheet and never asks for this text; it is there for accessibility
// and other readers of the model.
QVariant BalanceSheetListModel::data(const QModelIndex& index, int role) const {
    const BalanceSheetPtr sheet = sheetAt(index.row());
    if (!sheet) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return BalanceSheetCardTexts::monthTitle(sheet->timeInSec) + QLatin1Char(' ') +
               BalanceSheetCardTexts::netAssets(*sheet);
    return {};
}

// --- badge ----------------------------------------------------------------------

QSize BalanceSheetChangeLabelWidget::size(const QString& text, const QFont& font) {
    // The font must be the one paint() uses, or the measured width no longer fits the drawn text.
    const QFontMetrics metrics(asset_record_ui::fontOf(font, 12, true));
    // Across: 6 padding, the text, a 4 gap, the 16 wide arrow and 6 padding again. A text 40 wide
    // gives a badge of 72 by 22.
    return QSize(metrics.horizontalAdvance(text) + 4 + 16 + 12, 22);
}

void BalanceSheetChangeLabelWidget::paint(QPainter* painter, const QRect& rect, const QString& text, bool up,
                                          const QFont& font) {
    const QColor color = asset_record_ui::billColor(up ? 1 : 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(base::withOpacity(color, 0.1));
    painter->drawRoundedRect(QRectF(rect), 6, 6);
    const QFont bold = asset_record_ui::fontOf(font, 12, true);
    painter->setFont(bold);
    painter->setPen(color);
    const QRect textRect(rect.left() + 6, rect.top(), QFontMetrics(bold).horizontalAdvance(text), rect.height());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    // The arrow, 16 high.
    const QPointF c(textRect.right() + 4 + 8, rect.center().y() + 0.5);
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    // The painter's y grows downwards, so -1 turns the arrow up: the shaft's tip lies at y - 5 and
    // the two wings start at y - 1. With +1 the same lines point down.
    const double d = up ? -1 : 1;
    painter->drawLine(QPointF(c.x(), c.y() - 5 * d), QPointF(c.x(), c.y() + 5 * d));
    painter->drawPolyline(QPolygonF({QPointF(c.x() - 4, c.y() + 1 * d), QPointF(c.x(), c.y() + 5 * d),
                                     QPointF(c.x() + 4, c.y() + 1 * d)}));
    painter->restore();
}

// --- real-time label ----------------------------------------------------------

QSize BalanceSheetRealTimeLabel::size(const QFont& font) {
    const QFontMetrics metrics(asset_record_ui::fontOf(font, 11, true));
    // Across: 8 before the text, a 4 gap, the 14 wide icon and 10 after it, matching the offsets
    // in paint().
    return QSize(metrics.horizontalAdvance(S::current().balance_sheet_realtime()) + 10 + 14 + 4 + 8, 24);
}

void BalanceSheetRealTimeLabel::paint(QPainter* painter, const QRect& rect, const QFont& font) {
    const ThemeData& t = base::theme();
    const QColor color = t.colorScheme.secondary;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Rounded at the top right and the bottom left, to fit the card's corner.
    const QRectF r(rect);
    const double k = 8;
    QPainterPath path;
    // Runs clockwise from the square top left corner. Each quadTo takes the true corner as its
    // control point, which bends the outline over the last 8 pixels on either side; the bottom
    // right stays square.
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - k, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + k));
    path.lineTo(r.bottomRight());
    path.lineTo(r.left() + k, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - k));
    path.closeSubpath();
    painter->fillPath(path, base::withOpacity(color, 0.2));
    const QFont bold = asset_record_ui::fontOf(font, 11, true);
    painter->setFont(bold);
    painter->setPen(color);
    const QString text = S::current().balance_sheet_realtime();
    const QRect textRect(rect.left() + 8, rect.top(), QFontMetrics(bold).horizontalAdvance(text), rect.height());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->drawPixmap(QRect(textRect.right() + 4, rect.center().y() - 7, 14, 14),
                        base::assetPicture(QStringLiteral("assets/icons/ic_help.svg"), QSize(14, 14), color));
    painter->restore();
}

void BalanceSheetRealTimeLabel::_showTips(QWidget* context) {
    const S& s = S::current();
    // One dialog shows both messages, with an empty line between them.
    asset_record_ui::showInfoDialog(context, s.common_tips(),
                                    s.balance_sheet_realtime_ms1() + QStringLiteral("\n\n") + s.balance_sheet_realtime_ms2());
}

// --- card ---------------------------------------------------------------------

QRect BalanceSheetWidgetContent::realtimeRect(const QRect& card, const QFont& font) {
    const QSize size = BalanceSheetRealTimeLabel::size(font);
    // QRect::right() is left + width - 1, so the + 1 makes both right edges meet. On a card from
    // 54 to 387, a label 100 wide starts at 288 and also ends at 387.
    return QRect(card.right() - size.width() + 1, card.top(), size.width(), size.height());
}

// Lays the card out from top to bottom, with y as the running top of the next part. Paddings, gaps
// and the bar take 67 of the fixed 170 pixels, which leaves 103 for three small lines, the net
// assets and the amounts; a new line or larger font has to fit in there, as the height does not
// grow with the content.
void BalanceSheetWidgetContent::paint(QPainter* painter, const QRect& card, const BalanceSheet& sheet, const QFont& font) {
    const ThemeData& t = base::theme();
    const S& s = S::current();
    asset_record_ui::paintCard(painter, QRectF(card), 12, 12);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect inner = card.adjusted(16, 12, -16, -14);
    int y = inner.top();
    const QFont small = asset_record_ui::fontOf(font, t.bodySmall.size, false);
    const int smallHeight = QFontMetrics(small).height();
    // Caption and the net assets with the badge.
    painter->setFont(small);
    painter->setPen(t.textCaption);
    painter->drawText(QRect(inner.left(), y, inner.width(), smallHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      s.balance_sheet_balance());
    y += smallHeight + 2;
    const QFont big = asset_record_ui::fontOf(font, 22, true);
    const QString net = BalanceSheetCardTexts::netAssets(sheet);
    const int bigHeight = QFontMetrics(big).height();
    painter->setFont(big);
    painter->setPen(t.textMain);
    // Capped at the inner width, because a longer text is elided and the badge is placed from the
    // width actually taken.
    const int netWidth = std::min(inner.width(), QFontMetrics(big).horizontalAdvance(net));
    painter->drawText(QRect(inner.left(), y, netWidth, bigHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(big).elidedText(net, Qt::ElideRight, inner.width()));
    if (const std::optional<QString> badge = BalanceSheetCardTexts::badge(sheet)) {
        const QSize size = BalanceSheetChangeLabelWidget::size(*badge, font);
        const QRect at(inner.left() + netWidth + 8, y + (bigHeight - size.height()) / 2, size.width(), size.height());
        // The badge is left out when it would not fit whole. With 302 inner pixels and a net text
        // of 200, it starts at 208 and may be at most 94 wide.
        if (at.right() <= inner.right()) BalanceSheetChangeLabelWidget::paint(painter, at, *badge, BalanceSheetCardTexts::badgeUp(sheet), font);
    }
    y += bigHeight + 2;
    // The change against last month.
    painter->setFont(small);
    // The trailing space is measured with the caption, so it becomes the gap before the amount,
    // which is drawn separately to get its own colour.
    const QString caption = BalanceSheetCardTexts::changeCaption(sheet) + QLatin1Char(' ');
    const int captionWidth = QFontMetrics(small).horizontalAdvance(caption);
    painter->setPen(t.textCaption);
    painter->drawText(QRect(inner.left(), y, inner.width(), smallHeight), Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter->setPen(asset_record_ui::billColor(BalanceSheetCardTexts::changeBillType(sheet)));
    painter->drawText(QRect(inner.left() + captionWidth, y, inner.width() - captionWidth, smallHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, BalanceSheetCardTexts::changeAmount(sheet));
    y += smallHeight + 10;
    painter->setPen(QPen(t.dividerColor, t.dividerThickness));
    // The half pixel puts the line on the centre of a pixel row, which keeps a thin antialiased
    // line from smearing over two.
    painter->drawLine(QPointF(inner.left(), y + 0.5), QPointF(inner.right(), y + 0.5));
    y += 10;
    // The two sides.
    const QFont amount = asset_record_ui::fontOf(font, 18, true);
    const int amountHeight = QFontMetrics(amount).height();
    const int half = inner.width() / 2;
    // Both sides share one loop and differ only in text, value, left edge and alignment.
    const struct {
        QString caption;
        double value;
        int left;
        Qt::Alignment align;
    } sides[] = {{s.balance_sheet_asset(), sheet.totalAsset, inner.left(), Qt::AlignLeft},
                 {s.balance_sheet_liability(), sheet.totalLiability, inner.left() + half, Qt::AlignRight}};
    for (const auto& side : sides) {
        painter->setFont(small);
        painter->setPen(t.textCaption);
        painter->drawText(QRect(side.left, y, half, smallHeight), side.align | Qt::AlignVCenter, side.caption);
        painter->setFont(amount);
        painter->setPen(t.textMain);
        // Eliding at half - 4 keeps at least 8 pixels between two long amounts, since one is
        // aligned to the left and the other to the right.
        painter->drawText(QRect(side.left, y + smallHeight + 2, half, amountHeight), side.align | Qt::AlignVCenter,
                          QFontMetrics(amount).elidedText(BalanceSheetCardTexts::amount(side.value), Qt::ElideRight, half - 4));
    }
    y += smallHeight + 2 + amountHeight + 10;
    // The share bar: assets in blue over the liabilities' orange.
    const QRectF bar(inner.left(), y, inner.width(), 5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(0xFFFCAD52));
    painter->drawRoundedRect(bar, 2, 2);
    // The clamp keeps the blue part inside the bar whatever the ratio: 1.3 fills it, a negative
    // value leaves only the orange. At 0.25, a bar 302 wide gets 75.5 pixels of blue.
    const double share = std::clamp(sheet.getPercent(), 0.0, 1.0);
    if (share > 0) {
        painter->setBrush(QColor::fromRgba(0xFF3792FA));
        painter->drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), 2, 2);
    }
    painter->restore();
    // Drawn last so that it lies over the card's corner, at the very rectangle that tap() tests.
    if (BalanceSheetCardTexts::isRealtime(sheet)) BalanceSheetRealTimeLabel::paint(painter, realtimeRect(card, font), font);
}

// --- timeline entry -----------------------------------------------------------

BalanceSheetWidgetStyle1::BalanceSheetWidgetStyle1(Callbacks callbacks, QObject* parent)
    : QStyledItemDelegate(parent), _callbacks(std::move(callbacks)) {}

// The left edge sits 54 pixels in (12 + 32 + 10), and 12 stay free at the right: an entry 400 wide
// gives a card from 54 to 387, 334 wide. The first entry gets 16 above the card, the others 8.
QRect BalanceSheetWidgetStyle1::cardRect(const QRect& entry, bool first) {
    const int left = entry.left() + kSheetEntryInset + kMarker + kSheetCardGap;
    const int top = entry.top() + (first ? 16 : 8);
    return QRect(left, top, entry.right() - kSheetEntryInset - left + 1, BalanceSheetWidgetContent::kHeight);
}

QSize BalanceSheetWidgetStyle1::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BalanceSheetListModel*>(index.model());
    const BalanceSheetPtr sheet = model ? model->sheetAt(index.row()) : nullptr;
    const bool first = index.row() == 0;
    // Without a card the row ends exactly below the marker, which paint() sets 8 under the card's
    // top: 16 + 8 + 32 = 56 for the first entry, 48 for the others.
    if (!sheet || !sheet->isSet()) return QSize(option.rect.width(), (first ? 16 : 8) + kMarker + 8);
    return QSize(option.rect.width(), (first ? 16 : 8) + BalanceSheetWidgetContent::kHeight);
}

void BalanceSheetWidgetStyle1::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BalanceSheetListModel*>(index.model());
    const BalanceSheetPtr sheet = model ? model->sheetAt(index.row()) : nullptr;
    // Also covers a failed cast of the model, which is dereferenced from here on.
    if (!sheet) return;
    const ThemeData& t = base::theme();
    const QRect entry = option.rect;
    const bool first = index.row() == 0;
    const bool last = index.row() == model->rowCount() - 1;
    // Needed even when no card is drawn, because the marker's height in the entry is taken from
    // it.
    const QRect card = cardRect(entry, first);
    const int markerTop = card.top() + 8;
    const QRectF marker(entry.left() + kSheetEntryInset, markerTop, kMarker, kMarker);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The connecting line.
    QPen line(base::withOpacity(t.hintColor, 0.1), 1.5);
    painter->setPen(line);
    const double x = marker.center().x();
    if (!first) painter->drawLine(QPointF(x, entry.top()), QPointF(x, marker.top()));
    // QRect::bottom() is the last pixel row inside the entry, so + 1 reaches the top of the next
    // one, where its own line begins, and the two join.
    if (!last) painter->drawLine(QPointF(x, marker.bottom()), QPointF(x, entry.bottom() + 1));
    // The marker with the month number.
    painter->setPen(Qt::NoPen);
    painter->setBrush(t.colorScheme.secondary);
    painter->drawEllipse(marker);
    painter->setPen(t.colorScheme.onSecondary);
    painter->setFont(asset_record_ui::fontOf(option.font, 13, true));
    // The seconds are read in local time, so the month follows the device's time zone; March shows
    // as "03".
    painter->drawText(marker, Qt::AlignCenter,
                      QDateTime::fromSecsSinceEpoch(sheet->timeInSec).date().toString(QStringLiteral("MM")));
    painter->restore();
    if (!sheet->isSet()) return;
    BalanceSheetWidgetContent::paint(painter, card, *sheet, option.font);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Focus adds an outline in the accent colour, while hovering alone gives just the faint
        // wash. It goes over the finished card, so it tints the content as well.
        painter->setPen(option.state & QStyle::State_HasFocus ? QPen(t.colorScheme.secondary, 1.2) : Qt::NoPen);
        painter->setBrush(base::withOpacity(t.hintColor, 0.05));
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter->restore();
    }
}

void BalanceSheetWidgetStyle1::tap(const BalanceSheetPtr& sheet, const QRect& entry, bool first, const QPoint& at,
                                   const QFont& font) const {
    // Clicks on the marker, the line or the space around the card do nothing, nor do clicks on an
    // entry without a card.
    if (!sheet || !sheet->isSet()) return;
    const QRect card = cardRect(entry, first);
    if (!card.contains(at)) return;
    // The label lies inside the card, so it has to be tested first, or its clicks would open the
    // sheet. The return holds even when no tips callback is set.
    if (BalanceSheetCardTexts::isRealtime(*sheet) && BalanceSheetWidgetContent::realtimeRect(card, font).contains(at)) {
        if (_callbacks.onRealtimeTips) _callbacks.onRealtimeTips();
        return;
    }
    if (_callbacks.onOpen) _callbacks.onOpen(sheet);
}

bool BalanceSheetWidgetStyle1::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) {
    // Acts on release, and this check is also what makes the cast to QMouseEvent below valid.
    // Other events keep the base class's handling.
    if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* sheets = qobject_cast<const BalanceSheetListModel*>(model);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!sheets || mouse->button() != Qt::LeftButton) return false;
    // The option's rectangle and the mouse position are both in the viewport's coordinates, so
    // they can be compared without mapping.
    tap(sheets->sheetAt(index.row()), option.rect, index.row() == 0, mouse->position().toPoint(), option.font);
    // A left release counts as handled even if tap() found nothing at that point.
    return true;
}
