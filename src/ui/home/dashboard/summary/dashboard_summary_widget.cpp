/*
 * Lays three tiles of equal stretch in a row and fills them from the home provider's current list.
 * A change of data, theme or language runs _rebuild, which hands each tile its label, amount and
 * colour through setValue and then has _placeIcons decide for the three tiles together whether the
 * icons show. A tile's resize asks for that decision again, because it depends on the width. A
 * left click released on a tile, or Return, Enter or Space on a focused one, opens the statistics.
 */
#include "ui/home/dashboard/summary/dashboard_summary_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "bean/billlist/home_page_data_list.h"
#include "home/home_data_provider.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/amount_label.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_label.h"
#include "utils/date_utils.h"

namespace {

// The tile's layout and its width sums share these values. summaryTileIcon draws with its own 36,
// so a new icon size has to be set there too.
constexpr int kSummaryIconSize = 36;
constexpr int kSummaryGap = 8;
const QMargins kSummaryMargins(10, 12, 8, 12);

// The tile pictures, drawn white on the tile's colour: an arrow out, an
// arrow in, and a purse.
QPixmap summaryTileIcon(int kind, const QColor& background) {
    // The pixmap holds 72 by 72 real pixels for a 36 by 36 picture, which keeps it sharp on dense
    // screens. The ratio is set before the painter starts, so the drawing below counts in 36
    // units.
    const qreal dpr = 2;
    QPixmap pm(QSize(36, 36) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(0, 0, 36, 36), 8, 8);
    QPen pen(Qt::white, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (kind == 2) {
        p.drawRoundedRect(QRectF(9, 12, 18, 14), 3, 3);
        p.drawLine(QPointF(11, 12), QPointF(22, 8.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(22.5, 19), 1.5, 1.5);
    } else {
        const bool out = kind == 0;
        const QPointF a(18, out ? 26 : 10), b(18, out ? 10 : 26);
        p.drawLine(a, b);
        // The two head strokes run from the tip back towards the tail. The outward arrow has its
        // tip at y 10 and strokes ending at 15, the inward one its tip at 26 and strokes ending at
        // 21.
        const double head = out ? 5 : -5;
        p.drawLine(b, QPointF(13, b.y() + head));
        p.drawLine(b, QPointF(23, b.y() + head));
        p.drawLine(QPointF(11, 28), QPointF(25, 28));
    }
    return pm;
}

}  // namespace

DashboardSummaryWidget::SubWidget::SubWidget(int kind, QWidget* parent) : QWidget(parent), _kind(kind) {
    // Strong focus lets both Tab and a click focus the tile, which keyPressEvent needs to receive
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSummaryMargins);
    row->setSpacing(kSummaryGap);
    _icon = new QLabel(this);
    _icon->setFixedSize(kSummaryIconSize, kSummaryIconSize);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    _label = new ZTWrapLabel(this);
    _value = new AmountLabel(this);
    texts->addWidget(_label);
    texts->addWidget(_value);
    row->addLayout(texts, 1);
}

void DashboardSummaryWidget::SubWidget::setValue(const QString& label, const QString& value, const QColor& color) {
    const ThemeData& t = base::theme();
    // The picture is drawn again only for a new colour; the theme's and the
    // language's first calls, and a reload, give the same one.
    if (!_iconDrawn || color != _color) _icon->setPixmap(summaryTileIcon(_kind, color));
    // The flag makes the first call draw whatever the colour is, since _color has no meaningful
    // value before it.
    _iconDrawn = true;
    _color = color;
    _label->setText(label);
    base::styleLabel(_label, 12, 0, t.textSubtitle);
    _value->setText(value);
    base::styleLabel(_value, 15, 700, t.textMain);
    setAccessibleName(label + QLatin1Char(' ') + value);
    // A new text can change minimumSizeHint(), so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize DashboardSummaryWidget::SubWidget::minimumSizeHint() const {
    // Without the icon, the value at its smallest: what a tile can live with.
    const QSize value = _value->minimumSizeHint();
    const QSize label = _label->minimumSizeHint();
    // Label and value are stacked, so the wider one sets the width: a value of 60 over a label of
    // 40 needs 10 + 8 + 60 = 78. The 2 in the height is the spacing between them.
    return QSize(kSummaryMargins.left() + kSummaryMargins.right() + qMax(value.width(), label.width()),
                 qMax(QWidget::minimumSizeHint().height(),
                      kSummaryMargins.top() + kSummaryMargins.bottom() + value.height() + label.height() + 2));
}

void DashboardSummaryWidget::SubWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // One tile's new width can change the answer for all of them, so the owner decides and not the
    // tile.
    if (auto* owner = qobject_cast<DashboardSummaryWidget*>(parentWidget())) owner->_placeIcons();
}

bool DashboardSummaryWidget::SubWidget::_fitsWithIcon() const {
    // The icon's room is taken off even while the icon is hidden, so hiding it cannot change the
    // answer. A tile 160 wide leaves 160 - 10 - 8 - 36 - 8 = 98, and a value of exactly 98 still
    // fits.
    const int room = width() - kSummaryMargins.left() - kSummaryMargins.right() - kSummaryIconSize - kSummaryGap;
    return room >= _value->sizeHint().width();
}

QString DashboardSummaryWidget::SubWidget::label() const { return _label->text(); }
QString DashboardSummaryWidget::SubWidget::value() const { return _value->text(); }

void DashboardSummaryWidget::SubWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(p, QRectF(rect()), {.cornerSize = 8});
    if (hasFocus()) {
        p.setPen(QPen(base::theme().primaryColor, 1.5));
        p.setBrush(Qt::NoBrush);
        // Drawn one pixel inside the edge, so the widget's border does not clip the 1.5 wide pen.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void DashboardSummaryWidget::SubWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A button released outside the tile opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        if (auto* owner = qobject_cast<DashboardSummaryWidget*>(parentWidget())) owner->openStatistics();
}

void DashboardSummaryWidget::SubWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (auto* owner = qobject_cast<DashboardSummaryWidget*>(parentWidget())) owner->openStatistics();
        // A handled key stops here; other keys go to QWidget, which leaves them for the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

DashboardSummaryWidget::DashboardSummaryWidget(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (int kind = 0; kind < 3; ++kind) {
        auto* tile = new SubWidget(kind, this);
        // A tile's index in _tiles equals its kind, and _rebuild relies on that.
        _tiles.append(tile);
        row->addWidget(tile, 1);
    }
    _listener = homeDataProvider().addListener([this] { _rebuild(); });
    base::followTheme(this, [this] { _rebuild(); });
    base::followLanguage(this, [this] { _rebuild(); });
}

// The listener captures this and must not outlive it.
DashboardSummaryWidget::~DashboardSummaryWidget() { homeDataProvider().removeListener(_listener); }

QList<double> DashboardSummaryWidget::valuesOf(const HomePageDataList* list) {
    // Without a list the tiles show three zero amounts.
    if (!list) return {0, 0, 0};
    return {list->totalSpend(), list->totalIncome(), list->getYuE()};
}

void DashboardSummaryWidget::_rebuild() {
    const std::shared_ptr<const HomePageDataList> list = homeDataProvider().shared();
    const QList<double> values = valuesOf(list.get());
    const S& s = S::current();
    const ThemeData& t = base::theme();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    const QStringList labels{s.spend(), s.income(), s.balance()};
    // The values, labels and colour types are matched by index, so their order must stay that of
    // the tile kinds: spending, income, balance.
    const int colorTypes[] = {0, 1, 5};
    for (int i = 0; i < 3; ++i) {
        _tiles.at(i)->setValue(labels.at(i), date_utils::formatMoney(values.at(i), -1, sign),
                               base::getBillColor(colorTypes[i], t.isDark, t.textMain));
    }
    // Comes after the loop because the fit is measured on the new texts.
    _placeIcons();
}

void DashboardSummaryWidget::_placeIcons() {
    // The icons only where every whole value fits beside its icon: the
    // tiles stay alike.
    bool icons = true;
    for (const SubWidget* tile : _tiles) icons = icons && tile->_fitsWithIcon();
    // isVisibleTo tells whether the icon would show once the tile does, so the test also works
    // before the dashboard is on screen. Icons already in the right state are left alone, which
    // matters because this also runs from a tile's resizeEvent.
    for (SubWidget* tile : _tiles)
        if (tile->_icon->isVisibleTo(tile) != icons) tile->_icon->setVisible(icons);
}

void DashboardSummaryWidget::openStatistics() {
    // The period is read at the time of the call, so it is the one the provider holds then.
    app_pages::openBillStat(this, homeDataProvider().value().dateFilter);
}
