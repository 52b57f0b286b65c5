/*
 * Shows one month's balance sheet as a flat list: a ratio card on top, then group, sub-group and
 * asset rows, then an empty end row. The model turns a row number into a kind and an item, and the
 * delegate uses the kind to pick the height and the paint function. The presenter owns the current
 * sheet and the id of an asset being loaded; when either changes, its callback runs _onChanged(),
 * which reloads the model and runs or stops the spinner. Mouse and keys both end in _onTapRow().
 * The row heights and the painting share some offsets, which must stay equal.
 */
#include "ui/assetrecord/balancesheet/detail/balance_sheet_detail_page.h"

#include <QDateTime>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "asset/records/balance_sheet_card_texts.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_labels.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/assetrecord/assetline/asset_line_page.h"
#include "ui/assetrecord/balancesheet/debtratio/debt_ratio_sheet.h"
#include "ui/base/navigation.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

// Side margin shared by the cards, the sub-group strip and the hover shade, so that their edges
// line up.
constexpr int kDetailInset = 12;

// An empty result, as for a snapshot without an asset, makes the asset row leave out the label
// line and centre the name alone.
QList<AssetLabels::Kind> detailLabels(const AssetSnapshot& snap) {
    QList<AssetLabels::Kind> out;
    if (!snap.asset) return out;
    if (snap.asset->status == Asset::kStatusHidden) out << AssetLabels::Kind::Hidden;
    if (snap.asset->status == Asset::kStatusFinished) out << AssetLabels::Kind::Finished;
    return out;
}

}  // namespace

// --- model ----------------------------------------------------------------------

BalanceSheetDetailModel::BalanceSheetDetailModel(const BalanceSheetDetailPresenterImpl* presenter, QObject* parent)
    : QAbstractListModel(parent), _presenter(presenter) {
    // The model keeps its own pointer to the sheet, so its rows stay the same until reload(). The
    // presenter is just borrowed and has to be alive whenever reload() or isLoading() is called.
    _sheet = presenter->sheet();
}

// The sheet is swapped between the two reset calls, because the row count and items are read from
// it. A reset makes the view drop its current index, which _onChanged() puts back.
void BalanceSheetDetailModel::reload() {
    beginResetModel();
    _sheet = _presenter->sheet();
    endResetModel();
}

const BalanceSheet* BalanceSheetDetailModel::sheet() const { return _sheet.get(); }

// Counts the items plus the header and the end row: 5 items give 7 rows, and no sheet gives 2. A
// valid parent has no rows, as the list is flat.
int BalanceSheetDetailModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(_sheet ? _sheet->items.size() : 0) + 2;
}

// Items take the rows between header and end. With 5 items, row 0 is the header, rows 1 to 5 are
// items and row 6 is the end. A row past the end also counts as Bottom, and a negative one as
// Header. For the other three kinds itemAt() is certain to be non-null.
BalanceSheetDetailModel::Kind BalanceSheetDetailModel::kindAt(int row) const {
    if (row <= 0) return Kind::Header;
    const BalanceSheetItemWrapper* item = itemAt(row);
    if (!item) return Kind::Bottom;
    if (item->isGroupHeader()) return Kind::Group;
    if (item->isSubGroupHeader()) return Kind::SubGroup;
    return Kind::Asset;
}

// Row 1 is items[0], as the header takes row 0. The pointer leads into the sheet's own list, so it
// must not be kept across a reload().
const BalanceSheetItemWrapper* BalanceSheetDetailModel::itemAt(int row) const {
    if (!_sheet || row < 1 || row > _sheet->items.size()) return nullptr;
    return &_sheet->items[row - 1];
}

// Compares asset ids, not rows, so the spinner stays with its asset when a reload moves the row.
// Without a loading id no row matches.
bool BalanceSheetDetailModel::isLoading(int row) const {
    const BalanceSheetItemWrapper* item = itemAt(row);
    const std::optional<qint64> loading = _presenter->loadingAssetId();
    return item && item->isAssetRow() && item->snap && loading && *loading == item->snap->assetId;
}

// Gives the rows a text for display and screen readers. The delegate does not use it: it paints
// from the sheet's items directly.
QVariant BalanceSheetDetailModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const int row = index.row();
    switch (kindAt(row)) {
    case Kind::Header: return _sheet ? S::current().debt_ratio() + QLatin1Char(' ') + BalanceSheetCardTexts::debtRatioText(*_sheet) : QVariant();
    case Kind::Group: return BalanceSheetItemWrapper::getGroupName(itemAt(row)->type);
    case Kind::SubGroup: return BalanceSheetItemWrapper::getSubTypeName(itemAt(row)->subType);
    case Kind::Asset: {
        const BalanceSheetItemWrapper* item = itemAt(row);
        // Without a snapshot there is neither a name nor a value to read out.
        if (!item->snap) return {};
        return (item->snap->asset ? item->snap->asset->name : QString()) + QLatin1Char(' ') +
               BalanceSheetAssetWidget::valueText(*item->snap);
    }
    default: return {};
    }
}

// --- rows -----------------------------------------------------------------------

void BalanceSheetHeaderWidget::paint(QPainter* painter, const QRect& rect, const BalanceSheet& sheet, const QFont& font) {
    const ThemeData& t = base::theme();
    const S& s = S::current();
    const QRect card = rect.adjusted(kDetailInset, 12, -kDetailInset, -12);
    asset_record_ui::paintCard(painter, QRectF(card), 12, 12);
    painter->save();
    const QRect inner = card.adjusted(16, 12, -16, -12);
    const QFont title = asset_record_ui::fontOf(font, t.titleLarge.size, true);
    const QFont small = asset_record_ui::fontOf(font, t.bodySmall.size, false);
    const QFont ratio = asset_record_ui::fontOf(font, 22, true);
    const DebtRatio level = DebtRatio::getLevel(sheet.getDebtRatio());
    const QString ratioText = BalanceSheetCardTexts::debtRatioText(sheet);
    // The right column is as wide as the wider of its two parts. With a ratio text of 70 and a
    // label of 52 it takes 70, and an inner width of 300 leaves 300 - 70 - 12 = 218 for the left.
    const int rightWidth = std::max(QFontMetrics(ratio).horizontalAdvance(ratioText), DebtRatioLabel::size(level, font).width());
    const QRect left(inner.left(), inner.top(), inner.width() - rightWidth - 12, inner.height());
    painter->setFont(title);
    painter->setPen(t.textMain);
    const int titleHeight = QFontMetrics(title).height();
    painter->drawText(QRect(left.left(), left.top() + 4, left.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      s.debt_ratio());
    painter->setFont(small);
    painter->setPen(t.textCaption);
    // Starts below the title and wraps within the height that is left, so a long formula does not
    // run under the ratio.
    painter->drawText(QRect(left.left(), left.top() + 8 + titleHeight, left.width(), inner.height() - titleHeight - 8),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s.debt_ratio_formula());
    painter->setFont(ratio);
    painter->setPen(t.textMain);
    const int ratioHeight = QFontMetrics(ratio).height();
    painter->drawText(QRect(inner.right() - rightWidth, inner.top(), rightWidth, ratioHeight),
                      Qt::AlignRight | Qt::AlignVCenter, ratioText);
    const QSize labelSize = DebtRatioLabel::size(level, font);
    // QRect counts its right edge as the last pixel inside, hence the + 1. With inner.right() at
    // 299 and a label 52 wide, it starts at 248 and ends at 299.
    DebtRatioLabel::paint(painter, QRect(inner.right() - labelSize.width() + 1, inner.top() + ratioHeight + 6,
                                         labelSize.width(), labelSize.height()),
                          level, font);
    painter->restore();
}

// Group 1 reads the asset total and group 2 the liability total; another number gives 0.
double BalanceSheetGroupWidget::totalOf(int group, const BalanceSheet& sheet) {
    if (group == 1) return sheet.totalAsset;
    if (group == 2) return sheet.totalLiability;
    return 0;
}

// Draws the top of a card: corners of 12 above and square below, so that the rows that follow join
// on without a gap. The last asset row closes the card with its round bottom corners.
void BalanceSheetGroupWidget::paint(QPainter* painter, const QRect& rect, int group, const BalanceSheet& sheet,
                                    const QFont& font) {
    const ThemeData& t = base::theme();
    const QRect card = rect.adjusted(kDetailInset, 0, -kDetailInset, 0);
    asset_record_ui::paintCard(painter, QRectF(card), 12, 0);
    painter->save();
    const QRect inner = card.adjusted(16, 0, -16, 0);
    painter->setFont(asset_record_ui::fontOf(font, 18, true));
    painter->setPen(t.textMain);
    painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, BalanceSheetItemWrapper::getGroupName(group));
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, BalanceSheetCardTexts::amount(totalOf(group, sheet)));
    painter->setPen(QPen(t.dividerColor, t.dividerThickness));
    painter->drawLine(QPointF(card.left(), card.bottom() + 0.5), QPointF(card.right(), card.bottom() + 0.5));
    painter->restore();
}

// Fills a plain strip without round corners, as it sits in the middle of a group's card.
void BalanceSheetSubGroupWidget::paint(QPainter* painter, const QRect& rect, int subType, const QFont& font) {
    const ThemeData& t = base::theme();
    const QRect strip = rect.adjusted(kDetailInset, 0, -kDetailInset, 0);
    painter->save();
    painter->fillRect(strip, t.dividerColor);
    painter->setFont(asset_record_ui::fontOf(font, t.bodyMedium.size, true));
    painter->setPen(t.textMain);
    painter->drawText(strip.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      BalanceSheetItemWrapper::getSubTypeName(subType));
    painter->restore();
}

// The amount carries the sign of the asset's own currency. A snapshot without an asset falls back
// to the common sign.
QString BalanceSheetAssetWidget::valueText(const AssetSnapshot& snap) {
    const QString sign = snap.asset ? CurrencyHelper::getAssetSign(&*snap.asset) : CurrencyHelper::getCommonCurrencySign();
    return date_utils::formatMoney(snap.getDisplayValue(), -1, sign);
}

// Gives nothing when the snapshot has no value in the base currency; the row then shows a single
// centred amount.
std::optional<QString> BalanceSheetAssetWidget::baseText(const AssetSnapshot& snap) {
    if (!snap.valueInBase) return std::nullopt;
    return QStringLiteral("≈") + date_utils::formatMoney(*snap.valueInBase, -1, CurrencyHelper::getBaseCurrencySign());
}

// Lays the row out from right to left: first the chevron, then the value or the spinner, and the
// name gets what remains. The order matters, since each part's width fixes the room of the next.
void BalanceSheetAssetWidget::paint(QPainter* painter, const QRect& rect, const BalanceSheetItemWrapper& item, bool loading,
                                    int spinnerAngle, const QFont& font) {
    // Leaves before the ground is painted, so such a row stays blank although it keeps its height.
    if (!item.snap) return;
    const AssetSnapshot& snap = *item.snap;
    const ThemeData& t = base::theme();
    const QRect card = rect.adjusted(kDetailInset, 0, -kDetailInset, 0);
    // Square corners above join the row to the one before; the last row of a card gets round ones
    // below.
    asset_record_ui::paintCard(painter, QRectF(card), 0, item.isLast ? 12 : 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect inner = card.adjusted(16, 0, -12, 0);
    // The chevron.
    const QRect chevron(inner.right() - 16, inner.center().y() - 8, 16, 16);
    painter->drawPixmap(chevron, base::glyphPicture(base::Glyph::ChevronRight, 16, t.hintColor));
    // From here on the inner area ends left of the chevron. In a row 360 wide it runs from 28 to
    // 313, which is 286 pixels; a value 80 wide then leaves 286 - 80 - 12 = 194 for the name.
    inner.setRight(chevron.left() - 6);
    // The value, or the spinner.
    const QFont body = asset_record_ui::fontOf(font, t.bodyMedium.size, false);
    const QFont small = asset_record_ui::fontOf(font, t.bodySmall.size, false);
    int valueWidth = 0;
    if (loading) {
        const QRectF spin(inner.right() - 16, inner.center().y() - 8, 16, 16);
        QPen pen(t.colorScheme.secondary, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. The
        // minus sign makes a growing angle turn clockwise: 90 starts the arc at six o'clock. The
        // span of 270 degrees leaves a gap that makes the turning visible.
        painter->drawArc(spin, -spinnerAngle * 16, 270 * 16);
        valueWidth = 16;
    } else {
        const QString value = valueText(snap);
        const std::optional<QString> base = baseText(snap);
        // A little room over the text's own width, so that it is never cut.
        valueWidth = std::min(inner.width() / 2, QFontMetrics(body).horizontalAdvance(value) + 4);
        // The wider of the two amounts sets the column, up to half of the inner width. With 286
        // inside, a value needing 104 and a base amount needing 164 give min(143, 164) = 143, and
        // the base amount is cut at its start.
        if (base)
            valueWidth = std::min(inner.width() / 2, std::max(valueWidth, QFontMetrics(small).horizontalAdvance(*base) + 4));
        const int bodyHeight = QFontMetrics(body).height();
        // With two lines the amount ends near the middle of the row and the base amount starts 2
        // below it. A single line is centred.
        const int top = base ? inner.center().y() - bodyHeight : inner.center().y() - bodyHeight / 2;
        painter->setFont(body);
        painter->setPen(t.textMain);
        painter->drawText(QRect(inner.right() - valueWidth, top, valueWidth, bodyHeight), Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetrics(body).elidedText(value, Qt::ElideLeft, valueWidth));
        if (base) {
            painter->setFont(small);
            painter->setPen(t.textCaption);
            painter->drawText(QRect(inner.right() - valueWidth, top + bodyHeight + 2, valueWidth, QFontMetrics(small).height()),
                              Qt::AlignRight | Qt::AlignVCenter, QFontMetrics(small).elidedText(*base, Qt::ElideLeft, valueWidth));
        }
    }
    // The name and its labels.
    const QRect name(inner.left(), inner.top(), inner.width() - valueWidth - 12, inner.height());
    const QList<AssetLabels::Kind> labels = detailLabels(snap);
    const int nameHeight = QFontMetrics(body).height();
    const int labelsHeight = labels.isEmpty() ? 0 : AssetLabels::rowHeight(small) + 2;
    // Centres name and labels as one block. A name 20 high with a label row of 16 plus 2 makes 38,
    // so the block starts 19 above the middle.
    const int top = name.center().y() - (nameHeight + labelsHeight) / 2;
    painter->setFont(body);
    painter->setPen(t.textMain);
    painter->drawText(QRect(name.left(), top, name.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(body).elidedText(snap.asset ? snap.asset->name : QString(), Qt::ElideRight, name.width()));
    if (!labels.isEmpty()) AssetLabels::paintRow(painter, QPoint(name.left(), top + nameHeight + 2), name.right(), labels, small);
    // The last row has no divider, since the card ends there.
    if (!item.isLast) {
        painter->setPen(QPen(t.dividerColor, t.dividerThickness));
        painter->drawLine(QPointF(card.left() + 16, card.bottom() + 0.5), QPointF(card.right() - 16, card.bottom() + 0.5));
    }
    painter->restore();
}

// --- delegate -------------------------------------------------------------------

BalanceSheetDetailDelegate::BalanceSheetDetailDelegate(std::function<void(int row)> onTap, QObject* parent)
    : QStyledItemDelegate(parent), _onTap(std::move(onTap)) {}

// Returns the heights that the paint functions rely on. A foreign model is treated as the end row,
// which is 24 + 64 = 88 high.
QSize BalanceSheetDetailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BalanceSheetDetailModel*>(index.model());
    int height = 0;
    switch (model ? model->kindAt(index.row()) : BalanceSheetDetailModel::Kind::Bottom) {
    case BalanceSheetDetailModel::Kind::Header: height = BalanceSheetHeaderWidget::kHeight; break;
    case BalanceSheetDetailModel::Kind::Group: height = BalanceSheetGroupWidget::kHeight; break;
    case BalanceSheetDetailModel::Kind::SubGroup: height = BalanceSheetSubGroupWidget::kHeight; break;
    case BalanceSheetDetailModel::Kind::Asset: height = BalanceSheetAssetWidget::kHeight; break;
    case BalanceSheetDetailModel::Kind::Bottom: height = 24 + 64; break;
    }
    // A group after the asset rows of the one before starts below a gap.
    if (model && model->kindAt(index.row()) == BalanceSheetDetailModel::Kind::Group && index.row() > 1) height += 12;
    return QSize(option.rect.width(), height);
}

// Does not call the base class, so hover and focus are drawn here too. Without a sheet nothing is
// painted, not even the header.
void BalanceSheetDetailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BalanceSheetDetailModel*>(index.model());
    if (!model || !model->sheet()) return;
    const int row = index.row();
    const QFont& font = option.font;
    QRect rect = option.rect;
    switch (model->kindAt(row)) {
    case BalanceSheetDetailModel::Kind::Header:
        BalanceSheetHeaderWidget::paint(painter, rect, *model->sheet(), font);
        break;
    case BalanceSheetDetailModel::Kind::Group:
        // Leaves the gap that sizeHint() added unpainted, so the group's card starts 12 lower.
        if (row > 1) rect.setTop(rect.top() + 12);
        BalanceSheetGroupWidget::paint(painter, rect, model->itemAt(row)->type, *model->sheet(), font);
        break;
    case BalanceSheetDetailModel::Kind::SubGroup:
        BalanceSheetSubGroupWidget::paint(painter, rect, model->itemAt(row)->subType, font);
        break;
    case BalanceSheetDetailModel::Kind::Asset:
        BalanceSheetAssetWidget::paint(painter, rect, *model->itemAt(row), model->isLoading(row), _angle, font);
        break;
    case BalanceSheetDetailModel::Kind::Bottom: return;
    }
    // These are the kinds that _onTapRow() reacts to; a kind that gains an action there needs its
    // shade here.
    const bool tappable = model->kindAt(row) == BalanceSheetDetailModel::Kind::Header ||
                          model->kindAt(row) == BalanceSheetDetailModel::Kind::Asset;
    if (tappable && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))) {
        const ThemeData& t = base::theme();
        QRect shade = rect.adjusted(kDetailInset, 0, -kDetailInset, 0);
        // The header's card has a margin of 12 above and below, and the shade follows it.
        if (model->kindAt(row) == BalanceSheetDetailModel::Kind::Header) shade = rect.adjusted(kDetailInset, 12, -kDetailInset, -12);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Focus adds an outline to the shade, while hovering shows the pale fill alone.
        painter->setPen(option.state & QStyle::State_HasFocus ? QPen(t.colorScheme.secondary, 1.2) : Qt::NoPen);
        painter->setBrush(base::withOpacity(t.hintColor, 0.06));
        painter->drawRoundedRect(QRectF(shade).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->restore();
    }
}

// Turns a left release into a tap and reports it as handled. The row's kind is not checked here,
// as _onTapRow() ignores rows without an action. Events other than a release go to the base class.
bool BalanceSheetDetailDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    if (_onTap) _onTap(index.row());
    return true;
}

// --- page ---------------------------------------------------------------------

void BalanceSheetDetailPage::start(QWidget* context, BalanceSheetPtr sheet) {
    if (!sheet) return;
    // The month comes from the sheet's time in the local time zone: a sheet of 15 March 2024 opens
    // year 2024, month 3. The date is read before the sheet is moved away below.
    const QDate day = QDateTime::fromSecsSinceEpoch(sheet->timeInSec).date();
    gotoPage(context, new BalanceSheetDetailPage(DateFilter::create(day.year(), day.month()), std::move(sheet)));
}

BalanceSheetDetailPage::BalanceSheetDetailPage(DateFilter month, BalanceSheetPtr sheet, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BalanceSheetDetailPage"));
    QPointer<BalanceSheetDetailPage> self(this);
    // The callback goes through a QPointer, so a result that arrives after the page is destroyed
    // does nothing.
    _presenter = std::make_unique<BalanceSheetDetailPresenterImpl>(std::move(month), std::move(sheet), [self] {
        if (self) self->_onChanged();
    });
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The title wants a time, so the month becomes the start of its first day in local time: year
    // 2024 and month 3 give 1 March 2024.
    const qint64 monthTime = QDate(int(_presenter->dateFilter().year), int(_presenter->dateFilter().month), 1)
                                 .startOfDay()
                                 .toSecsSinceEpoch();
    QWidget* titleBox = asset_record_ui::twoLineTitle(s.balance_sheet(), BalanceSheetCardTexts::monthTitle(monthTime),
                                                      QStringLiteral("BalanceSheetDetailMonth"));
    // Made before the app bar, which takes it as the scroll to bring to the top, and added to the
    // layout below the bar.
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("BalanceSheetDetailList"));
    ZTAppBarOptions bar;
    bar.titleWidget = titleBox;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    _model = new BalanceSheetDetailModel(_presenter.get(), this);
    _delegate = new BalanceSheetDetailDelegate([self](int row) {
        if (self) self->_onTapRow(row);
    }, this);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are tapped, not selected. The current row can still move with the keys, and the
    // delegate draws it with the focus outline.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setMouseTracking(true);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    // Keys use the same handler as the mouse, so a row does the same for both.
    installRowActivationKeys(_list, [self](int row) {
        if (self) self->_onTapRow(row);
    });
    column->addWidget(_list, 1);
    // The row spinner turns while its month reloads.
    _spin = new QVariantAnimation(this);
    // One turn a second, without end. 360 and 0 draw the same arc, so the repeat shows no jump.
    // Here it is just set up; _onChanged() starts it.
    _spin->setStartValue(0);
    _spin->setEndValue(360);
    _spin->setDuration(1000);
    _spin->setLoopCount(-1);
    // The delegate cannot ask for a repaint by itself, so the viewport is updated after it has the
    // new angle.
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        _delegate->setSpinnerAngle(angle.toInt());
        _list->viewport()->update();
    });
    // Last, because a change reported by the presenter runs _onChanged(), which uses the list, the
    // model and the animation.
    _presenter->initState();
}

// The QPointer in the callback is not cleared until the base destructor runs, so it would still
// let calls through here. That is why detach() comes before dispose().
BalanceSheetDetailPage::~BalanceSheetDetailPage() {
    _presenter->detach();
    _presenter->dispose();
}

// Remembers the current row by number, as the reset drops the index, and restores it if that row
// still exists. With row 6 current and 5 rows after the reload, there is no current row.
void BalanceSheetDetailPage::_onChanged() {
    const int current = _list->currentIndex().row();
    _model->reload();
    if (current >= 0 && current < _model->rowCount()) _list->setCurrentIndex(_model->index(current));
    // The animation follows the loading id: it stops as soon as there is none, so an idle page is
    // not repainted all the time.
    if (!_presenter->loadingAssetId()) _spin->stop();
    else if (_spin->state() != QAbstractAnimation::Running) _spin->start();
}

// The header opens the explanation of the levels, and an asset row opens that asset. Group,
// sub-group and end rows do nothing.
void BalanceSheetDetailPage::_onTapRow(int row) {
    switch (_model->kindAt(row)) {
    case BalanceSheetDetailModel::Kind::Header: DebtRatioSheet::show(this); break;
    case BalanceSheetDetailModel::Kind::Asset:
        if (const BalanceSheetItemWrapper* item = _model->itemAt(row); item && item->snap) _onClickAsset(*item->snap);
        break;
    default: break;
    }
}

// A snapshot can lack its asset; there is then nothing to open and the tap has no effect.
void BalanceSheetDetailPage::_onClickAsset(const AssetSnapshot& snap) {
    if (snap.asset) AssetLinePage::start(this, *snap.asset);
}
