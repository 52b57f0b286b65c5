/*
 * Rows of a month list are served, drawn and made tappable here. The model keeps its own copy of
 * the presenter's rows, refreshed by reload(), while the adjusting and tap-hint flags are read
 * from the presenter at each call. The delegate fetches a row's snapshot through the model for
 * both painting and taps, so it works only with this model class. Painting and hit testing share
 * one column split, which keeps a tap on the text the user sees there. Taps end in the callbacks
 * given at construction.
 */
#include "ui/assetrecord/assetline/asset_snapshot_item_widget.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

// The columns: date, discrepancy, balance, from 16 in on both sides.
constexpr int kSnapRowInset = 16;
constexpr double kSnapDateShare = 0.3;
constexpr double kSnapDiffShare = 0.33;

// The balance column takes what the two rounded-down shares leave, so the columns meet without a
// gap. In a row 400 wide the inner width is 368: the date gets 110 (x 16 to 125), the discrepancy
// 121 (126 to 246) and the balance the other 137 (247 to 383).
QRect snapColumn(const QRect& row, AssetSnapshotItemWidget::Part part) {
    const QRect inner = row.adjusted(kSnapRowInset, 0, -kSnapRowInset, 0);
    const int dateWidth = int(inner.width() * kSnapDateShare);
    const int diffWidth = int(inner.width() * kSnapDiffShare);
    switch (part) {
    case AssetSnapshotItemWidget::Part::Date: return QRect(inner.left(), row.top(), dateWidth, row.height());
    case AssetSnapshotItemWidget::Part::Diff:
        return QRect(inner.left() + dateWidth, row.top(), diffWidth, row.height());
    default:
        return QRect(inner.left() + dateWidth + diffWidth, row.top(), inner.width() - dateWidth - diffWidth,
                     row.height());
    }
}

// A snapshot without an asset falls back to the common currency sign.
QString snapAssetSign(const AssetSnapshot& snap) {
    return snap.asset ? CurrencyHelper::getAssetSign(&*snap.asset) : CurrencyHelper::getCommonCurrencySign();
}

}  // namespace

// --- model ----------------------------------------------------------------------

AssetSnapshotListModel::AssetSnapshotListModel(const AssetLinePagePresenterImpl* presenter, QObject* parent)
    : QAbstractListModel(parent), _presenter(presenter) {}

// Needed after the presenter's rows change, since the model goes on serving its old copy until
// then. The copy is replaced inside the reset, so a view never sees a row count that disagrees
// with the rows it knows.
void AssetSnapshotListModel::reload() {
    beginResetModel();
    _rows = _presenter->rows();
    endResetModel();
}

// Null for a row out of range, including the -1 of an invalid index; data(), tap() and paint()
// rely on that instead of checking the range themselves.
AssetSnapshotPtr AssetSnapshotListModel::snapAt(int row) const {
    return row >= 0 && row < _rows.size() ? _rows[row] : nullptr;
}

int AssetSnapshotListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant AssetSnapshotListModel::data(const QModelIndex& index, int role) const {
    const AssetSnapshotPtr snap = snapAt(index.row());
    if (!snap) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return AssetSnapshotItemWidget::dateText(*snap) + QLatin1Char(' ') + AssetSnapshotItemWidget::balanceText(*snap);
    return {};
}

bool AssetSnapshotListModel::adjusting() const { return _presenter->adjusting(); }

// Looks for the month object itself rather than a fixed row, so the hint stays with that month in
// either sort order. This needs rows() and months() to hand out the same snapshot objects.
bool AssetSnapshotListModel::showsTapHint(int row) const {
    if (!_presenter->tapHint() || _presenter->months().isEmpty()) return false;
    return snapAt(row) == _presenter->months().first();
}

// --- row ------------------------------------------------------------------------

AssetSnapshotItemWidget::AssetSnapshotItemWidget(Callbacks callbacks, QObject* parent)
    : QStyledItemDelegate(parent), _callbacks(std::move(callbacks)) {}

// The month is taken in local time: 1709251200 is midnight UTC on 1 March 2024 and reads "2024/03"
// there, but "2024/02" in a zone behind UTC.
QString AssetSnapshotItemWidget::dateText(const AssetSnapshot& snap) {
    return QDateTime::fromSecsSinceEpoch(snap.time).date().toString(QStringLiteral("yyyy/MM"));
}

// The real-time row shows dashes whatever its diff holds. A plus is put in front only above 0, so
// a zero has no sign.
QString AssetSnapshotItemWidget::diffText(const AssetSnapshot& snap) {
    if (snap.isRealtimeValue) return QStringLiteral("--");
    const QString money = date_utils::formatMoney(snap.diff, -1, snapAssetSign(snap));
    return snap.diff > 0 ? QLatin1Char('+') + money : money;
}

QString AssetSnapshotItemWidget::balanceText(const AssetSnapshot& snap) {
    return date_utils::formatMoney(snap.getDisplayValue(), -1, snapAssetSign(snap));
}

int AssetSnapshotItemWidget::diffBillType(const AssetSnapshot& snap) {
    if (snap.diff > 0) return 1;
    if (snap.diff < 0) return 0;
    return 20;
}

// QRect::right() is the last pixel inside the column, hence the strict comparison: at width 400, x
// 125 is still the date and 126 the discrepancy. The left inset counts as date and the right inset
// as balance.
AssetSnapshotItemWidget::Part AssetSnapshotItemWidget::partAt(int x, int width) {
    const QRect row(0, 0, width, 1);
    if (snapColumn(row, Part::Diff).right() < x) return Part::Balance;
    if (snapColumn(row, Part::Date).right() < x) return Part::Diff;
    return Part::Date;
}

// The date column does nothing. The real-time check comes before the adjusting one, so that row is
// explained, not edited, even in adjusting mode. A callback left empty is skipped.
void AssetSnapshotItemWidget::tap(const AssetSnapshotPtr& snap, Part part, bool adjusting) const {
    if (!snap) return;
    if (part == Part::Diff) {
        if (!snap->isRealtimeValue && _callbacks.onDiffTap) _callbacks.onDiffTap(snap);
        return;
    }
    if (part != Part::Balance) return;
    if (snap->isRealtimeValue) {
        if (_callbacks.onRealtimeTap) _callbacks.onRealtimeTap(snap);
    } else if (adjusting && _callbacks.onEdit) {
        _callbacks.onEdit(snap);
    }
}

// The height depends on the presenter's hint flag, which sends no model signal of its own. After
// the flag changes the view has to lay out its rows again, as the reset in reload() makes it do.
QSize AssetSnapshotItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetSnapshotListModel*>(index.model());
    const bool hint = model && model->showsTapHint(index.row());
    return QSize(option.rect.width(), hint ? kHintRowHeight : kRowHeight);
}

void AssetSnapshotItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetSnapshotListModel*>(index.model());
    if (!model) return;
    const AssetSnapshotPtr snap = model->snapAt(index.row());
    if (!snap) return;
    const ThemeData& t = base::theme();
    const S& s = S::current();
    const QRect row = option.rect;
    const bool last = model->isLastRow(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    asset_record_ui::paintCard(painter, QRectF(row), 0, last ? 12 : 0);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QPainterPath shade;
        shade.addRect(QRectF(row));
        painter->fillPath(shade, base::withOpacity(t.hintColor, 0.08));
    }
    if (!last) {
        painter->setPen(QPen(t.dividerColor, t.dividerThickness));
        painter->drawLine(QPointF(row.left() + kSnapRowInset, row.bottom() + 0.5),
                          QPointF(row.right() - kSnapRowInset, row.bottom() + 0.5));
    }
    QFont font = option.font;
    font.setPixelSize(t.bodyMedium.size);
    painter->setFont(font);
    // Texts are centred in the first 52 pixels even when the row is 66 high, so the hint row lines
    // up with the others and keeps its extra 14 for the hint.
    const QRect line = QRect(row.left(), row.top(), row.width(), kRowHeight);
    // Date, and the real-time badge.
    const QRect date = snapColumn(line, Part::Date);
    painter->setPen(t.textMain);
    const QString dateLabel = dateText(*snap);
    painter->drawText(date, Qt::AlignLeft | Qt::AlignVCenter, dateLabel);
    if (snap->isRealtimeValue) {
        QFont badgeFont = font;
        badgeFont.setPixelSize(10);
        badgeFont.setBold(true);
        const QFontMetrics metrics(badgeFont);
        const QString badge = s.balance_sheet_realtime();
        // The date is measured in the row font and the badge in its own smaller bold font. The box
        // starts 6 after the date and leaves 5 on each side of the badge text.
        const int x = date.left() + QFontMetrics(font).horizontalAdvance(dateLabel) + 6;
        const QRectF box(x, line.center().y() - 9, metrics.horizontalAdvance(badge) + 10, 18);
        painter->setPen(Qt::NoPen);
        painter->setBrush(base::withOpacity(t.colorScheme.secondary, 0.12));
        painter->drawRoundedRect(box, 4, 4);
        painter->setFont(badgeFont);
        painter->setPen(t.colorScheme.secondary);
        painter->drawText(box, Qt::AlignCenter, badge);
        // Discrepancy and balance are drawn and elided with the row font, so it must be back
        // before they follow.
        painter->setFont(font);
    }
    // Discrepancy, with the tap hint below it.
    const QRect diff = snapColumn(line, Part::Diff);
    painter->setPen(snap->isRealtimeValue ? t.textMain : asset_record_ui::billColor(diffBillType(*snap)));
    painter->drawText(diff, Qt::AlignRight | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(diffText(*snap), Qt::ElideRight, diff.width()));
    if (model->showsTapHint(index.row())) {
        QFont small = font;
        small.setPixelSize(t.bodySmall.size);
        painter->setFont(small);
        painter->setPen(t.hintColor);
        // With the row's top at 0 the hint covers y 39 to 62, centred just under the 52 line and
        // still inside the 66 of a hint row.
        painter->drawText(QRect(diff.left(), line.bottom() - 12, diff.width(), 24), Qt::AlignRight | Qt::AlignVCenter,
                          s.common_click_see());
        painter->setFont(font);
    }
    // Balance, with the arrow while adjusting.
    QRect balance = snapColumn(line, Part::Balance);
    // The arrow takes its room from the balance column before the text is elided. In a column from
    // 247 to 383 it starts at 367 and the text must end at 363, so a long balance is shortened
    // rather than drawn under the arrow.
    if (model->adjusting()) {
        const QRect arrow(balance.right() - 16, line.center().y() - 8, 16, 16);
        painter->drawPixmap(arrow, base::glyphPicture(base::Glyph::ChevronRight, 16, t.hintColor));
        balance.setRight(arrow.left() - 4);
    }
    painter->setPen(snap->isAutoValue ? t.textMain : t.colorScheme.secondary);
    painter->drawText(balance, Qt::AlignRight | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(balanceText(*snap), Qt::ElideRight, balance.width()));
    painter->restore();
}

// Acts on the release of the left button; other event types go to the base class. Only x picks the
// column, so a tap on the hint counts as one on the discrepancy above it. A handled release
// returns true even where tap() does nothing, as on the date.
bool AssetSnapshotItemWidget::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* list = qobject_cast<const AssetSnapshotListModel*>(model);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!list || mouse->button() != Qt::LeftButton) return false;
    // The mouse position is in the view's coordinates, while partAt() counts from the row's left
    // edge.
    const int x = int(mouse->position().x()) - option.rect.left();
    tap(list->snapAt(index.row()), partAt(x, option.rect.width()), list->adjusting());
    return true;
}
