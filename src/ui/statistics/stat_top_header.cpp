/*
 * The summary card turns a TimeRangeStatistics into a grid of labelled amounts, with a title above
 * and an arrow and a share entry below. New statistics, a theme change and a collapse all go
 * through _rebuild(), which makes the cells anew and ends in _layoutCells(), which places them. A
 * resize runs the placing step alone, and just when the column count changes. The card has no
 * listeners on the providers: it reads the currency, books and period at each rebuild, so a
 * changed filter shows after the next refresh().
 */
#include "ui/statistics/stat_top_header.h"

#include <QDateTime>

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "stat/stat_filter_providers.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/share/yearcard/year_card_widget.h"
#include "ui/widget/amount_label.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

namespace {

// The one height for hint, minimum and grid rows, so cells line up whatever their texts.
constexpr int kStatTopCellHeight = 56;
constexpr int kStatTopGap = 8;

}  // namespace

CommonStatHeaderWidget::CommonStatHeaderWidget(const QString& title, QWidget* parent) : QLabel(title, parent) {
    setObjectName(QStringLiteral("CommonStatHeaderWidget"));
    setAlignment(Qt::AlignCenter);
    base::followTheme(this, [this] {
        // A theme without a size for this style gives 0 or less here, and 16 is used instead.
        const ThemeData& t = base::theme();
        base::styleLabel(this, t.titleMedium.size > 0 ? t.titleMedium.size : 16, 700, t.textMain);
    });
}

StatTopItemsCellWidget::StatTopItemsCellWidget(const QString& label, const QString& value, std::function<void()> onTap,
                                               QWidget* parent)
    : QAbstractButton(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("StatTopItemsCellWidget"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTexts(label, value);
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (_onTap) _onTap();
        });
    } else {
        // Without an action the cell must not behave like a button: it takes no focus, and mouse
        // events pass through to the widget beneath.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    base::followTheme(this, [this] { update(); });
}

void StatTopItemsCellWidget::setTexts(const QString& label, const QString& value) {
    _label = label;
    _value = value;
    // The cell paints both texts itself, so a screen reader gets them joined through the
    // accessible name.
    setAccessibleName(label + QLatin1Char(' ') + value);
    setText(label);
    // The minimum width depends on the amount, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize StatTopItemsCellWidget::sizeHint() const { return QSize(120, kStatTopCellHeight); }

// Fitting to a width of 0 yields the smallest font the amount may take. The 8 px added are the 4
// px that paintEvent() leaves on either side. An amount 70 px wide at that size gives 78, while
// one of 130 px is held at the hint's 120.
QSize StatTopItemsCellWidget::minimumSizeHint() const {
    const QFont smallest = AmountLabel::fitted(_valueFont(), _value, 0);
    return QSize(qMin(120, QFontMetrics(smallest).horizontalAdvance(_value) + 8), kStatTopCellHeight);
}

// QAbstractButton handles Space by itself but not Return or Enter, so these are turned into a
// click here.
void StatTopItemsCellWidget::keyPressEvent(QKeyEvent* event) {
    if (_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QFont StatTopItemsCellWidget::_valueFont() const {
    QFont valueFont = font();
    valueFont.setPixelSize(16);
    valueFont.setWeight(QFont::Bold);
    return valueFont;
}

// Uses the same font and the same width() - 8 as paintEvent(), and has to change together with it.
bool StatTopItemsCellWidget::valueShownWhole() const {
    return QFontMetrics(AmountLabel::fitted(_valueFont(), _value, width() - 8)).horizontalAdvance(_value) <= width() - 8;
}

void StatTopItemsCellWidget::paintEvent(QPaintEvent*) {
    const ThemeData& t = base::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_onTap) {
        QColor fill = t.canvasColor;
        if (isDown()) fill = base::withOpacity(t.colorScheme.onSurface, 0.12);
        painter.setPen(hasFocus() ? QPen(t.colorScheme.secondary, 1) : Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    QFont labelFont = font();
    labelFont.setPixelSize(t.bodySmall.size > 0 ? t.bodySmall.size : 12);
    const QFont valueFont = _valueFont();
    const QFontMetrics lm(labelFont);
    const QFontMetrics vm(valueFont);
    // Label, a 2 px gap and amount are centred as one block. With line heights of 15 and 19 the
    // block is 36, so in a 56 px cell it starts at 10. The amount's line keeps its full-size
    // height even when the font shrinks, so labels in neighbouring cells stay level.
    const int block = lm.height() + 2 + vm.height();
    const int top = (height() - block) / 2;
    painter.setFont(labelFont);
    painter.setPen(t.textSubtitle);
    painter.drawText(QRect(4, top, width() - 8, lm.height()), Qt::AlignCenter,
                     lm.elidedText(_label, Qt::ElideRight, width() - 8));
    // The amount whole, smaller where the cell is narrow, never cut.
    painter.setFont(AmountLabel::fitted(valueFont, _value, width() - 8));
    painter.setPen(t.textMain);
    painter.drawText(QRect(4, top + lm.height() + 2, width() - 8, vm.height()), Qt::AlignCenter | Qt::TextSingleLine,
                     _value);
}

StatTopItemsWidget::StatTopItemsWidget(std::shared_ptr<StatPageProviders> providers,
                                       const TimeRangeStatistics& statistics, CellAction onAction, QWidget* parent)
    : QWidget(parent), _providers(std::move(providers)), _rangeStat(statistics), _onAction(std::move(onAction)) {
    setObjectName(QStringLiteral("StatTopItemsWidget"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(kStatTopGap);
    _title = new CommonStatHeaderWidget(S::current().stat_title_preview(), this);
    column->addWidget(_title);
    _grid = new QWidget(this);
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setSpacing(kStatTopGap);
    column->addWidget(_grid);
    _arrow = new QToolButton(this);
    _arrow->setObjectName(QStringLiteral("StatTopItemsArrow"));
    _arrow->setAutoRaise(true);
    _arrow->setCursor(Qt::PointingHandCursor);
    _arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_arrow, &QToolButton::clicked, this, &StatTopItemsWidget::toggleCollapsed);
    column->addWidget(_arrow);
    _shareEntry = new ShareCardEntryWidget(this);
    column->addWidget(_shareEntry);
    base::followTheme(this, [this] { _rebuild(); });
    _rebuild();
}

// Leaves _collapsed untouched, which is how the fold outlasts a reload.
void StatTopItemsWidget::refresh(const TimeRangeStatistics& statistics) {
    _rangeStat = statistics;
    _rebuild();
}

void StatTopItemsWidget::toggleCollapsed() {
    _collapsed = !_collapsed;
    _rebuild();
}

// With no currency chosen, nullopt is passed on and CurrencyHelper decides the sign.
QString StatTopItemsWidget::getValue(double amount) const {
    const auto& currency = _providers->statCurrencyFilterProvider.value();
    const QString sign =
        CurrencyHelper::getCurrencySign(currency ? std::optional<QString>(currency->currency) : std::nullopt);
    return date_utils::formatMoney(amount, -1, sign);
}

// The count follows the window's size class and not the card's own width. On a tablet it also
// depends on the number of cells: 5 cells get 4 columns, 4 cells get 2. For that reason _cells
// must be filled before this is called.
int StatTopItemsWidget::_columnsFor(int width) const {
    const QSizeF window = Responsive::windowSize(this);
    if (Responsive::isTablet(window) && !Responsive::isDesktop(window)) return _cells.size() > 4 ? 4 : 2;
    (void)width;
    return Responsive::isDesktop(window) ? 4 : 2;
}

void StatTopItemsWidget::_rebuild() {
    qDeleteAll(_cellWidgets);
    _cellWidgets.clear();
    _cells = statTopCells(_rangeStat);
    QPointer<StatTopItemsWidget> self(this);
    for (const StatTopCell& cell : _cells) {
        std::function<void()> tap;
        if (cell.action != StatTopCell::Action::none) {
            // The cell is copied into the callback, since the next rebuild replaces _cells.
            tap = [self, cell] {
                if (self && self->_onAction) self->_onAction(cell);
            };
        }
        // Counts are written as whole numbers without a currency sign, so 12.0 shows as "12".
        const QString value = cell.isCount ? QString::number(qint64(cell.value)) : getValue(cell.value);
        _cellWidgets.append(new StatTopItemsCellWidget(cell.label, value, tap, _grid));
    }
    const bool many = _cells.size() > 4;
    _arrow->setVisible(many);
    const ThemeData& t = base::theme();
    // The glyph points down while collapsed and is turned upside down while open.
    _arrow->setIcon(QIcon(base::glyphPicture(base::Glyph::ChevronDown, 20, t.hintColor)
                              .transformed(_collapsed ? QTransform() : QTransform().rotate(180))));
    _arrow->setAccessibleName(_collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"));
    ShareCardParams share;
    // The share card gets its own copy of the statistics, which a later refresh() does not change.
    share.statistics = std::make_shared<const TimeRangeStatistics>(_rangeStat);
    share.bookFilter = _providers->statBookFilterProvider;
    const QDate today = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date();
    _shareEntry->setParams(year_card::shareVisibleYear(_providers->statDateFilterProvider.value(), today), share);
    _layoutCells();
}

void StatTopItemsWidget::_layoutCells() {
    // Emptying the grid deletes the layout items and not the cell widgets, which are then placed
    // again.
    _columns = _columnsFor(width());
    while (_gridLayout->count() > 0) delete _gridLayout->takeAt(0);
    // The flag may still be set when a reload brings 4 cells or fewer. The arrow is hidden then,
    // so the fold is ignored and the whole set is shown.
    const bool collapsed = _collapsed && _cells.size() > 4;
    for (int i = 0; i < _cellWidgets.size(); ++i) {
        StatTopItemsCellWidget* cell = _cellWidgets.at(i);
        const bool shown = !collapsed || i < 4;
        cell->setVisible(shown);
        if (!shown) continue;
        // Cells fill row by row: index 5 lands in row 1, column 1 with 4 columns, and in row 2,
        // column 1 with 2.
        _gridLayout->addWidget(cell, i / _columns, i % _columns);
        cell->setMinimumHeight(kStatTopCellHeight);
    }
    // Runs over 4 columns, the largest count, so that going from 4 to 2 clears the stretch of the
    // last two and they take no width.
    for (int c = 0; c < 4; ++c) _gridLayout->setColumnStretch(c, c < _columns ? 1 : 0);
    updateGeometry();
}


void StatTopItemsWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_columnsFor(width()) != _columns) _layoutCells();
}

void StatTopItemsWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::theme().cardColor);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
