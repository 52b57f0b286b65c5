/*
 * A horizontal strip of year and month chips is kept in step with the shared CategoryDateProvider,
 * next to an arrow button that paints itself. A tap does not mark a chip directly: tapChip writes
 * the chip to the provider, the provider's listener passes the state to the model, and the model
 * announces a changed SelectedRole that makes the delegate repaint. The chip list is built once,
 * when the model is constructed, so later state changes move the mark but leave the rows as they
 * are.
 */
#include "ui/widget/month_slider.h"

#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/category_date_provider.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"

namespace {

// Counts the current year too: in 2024 the chips run from 2024 back to 2013.
constexpr int kMonthSliderYears = 12;

QFont monthSliderFont(const QFont& base, bool selected) {
    QFont font = base;
    font.setPixelSize(14);
    font.setWeight(selected ? QFont::Bold : QFont::Normal);
    return font;
}

// A chip with 12 of space on its left, centred in the 48-high row.
class MonthSliderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& theme = base::theme();
        const bool selected = index.data(MonthSliderModel::SelectedRole).toBool();
        const QRect chip = chipRect(option, index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? theme.colorScheme.secondary : theme.canvasColor);
        // A radius of half the height makes the ends full half circles: 16 for a chip 32 high.
        painter->drawRoundedRect(QRectF(chip), chip.height() / 2.0, chip.height() / 2.0);
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(theme.colorScheme.secondary, 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            // The focus ring lies 2 outside the chip, so its radius grows by 2 as well to stay
            // parallel to the edge.
            painter->drawRoundedRect(QRectF(chip).adjusted(-2, -2, 2, 2), chip.height() / 2.0 + 2, chip.height() / 2.0 + 2);
        }
        painter->setFont(monthSliderFont(option.font, selected));
        painter->setPen(selected ? QColor(Qt::white) : theme.textMain);
        painter->drawText(chip, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Measured in the bold font whether or not the chip is selected, so a chip keeps its width
        // when the selection moves and its neighbours do not shift. A text 40 wide gives 12 + 40 +
        // 24 = 76.
        const QFontMetrics metrics(monthSliderFont(option.font, true));
        return QSize(12 + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 24, 48);
    }

private:
    QRect chipRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        const QSize size = sizeHint(option, index);
        // Takes the 12 of space back off the hint: a hint of 76 leaves a chip 64 wide, with 12 on
        // either side of a bold text 40 wide. In a row 48 high the chip starts (48 - 32) / 2 = 8
        // from the top.
        return QRect(option.rect.left() + 12, option.rect.top() + (option.rect.height() - 32) / 2, size.width() - 12, 32);
    }
};

}  // namespace

MonthSliderModel::MonthSliderModel(QObject* parent)
    : QAbstractListModel(parent), _chips(buildChips(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date())) {}

QList<DateFilter> MonthSliderModel::buildChips(const QDate& today) {
    QList<DateFilter> chips;
    for (int year = today.year(); year > today.year() - kMonthSliderYears; --year) {
        chips.append(DateFilter::create(year));
        // The current year stops at the current month, so no future month is offered. In March
        // 2024 the list starts 2024, March, February, January, 2023, December, and has 4 + 11 * 13
        // = 147 chips.
        for (int month = year == today.year() ? today.month() : 12; month >= 1; --month)
            chips.append(DateFilter::create(year, month));
    }
    return chips;
}

// A valid parent is a chip, and chips have no children in this flat list.
int MonthSliderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_chips.size()); }

QString MonthSliderModel::chipLabel(const DateFilter& chip) {
    // A month below 1 stands for the whole year. The formatter needs a real date, so 1 January
    // fills in.
    if (chip.month < 1) return DateTimeExtension::formattedYear(QDateTime(QDate(int(chip.year), 1, 1), QTime(0, 0)));
    return DateTimeExtension::formattedMonth(QDateTime(QDate(int(chip.year), int(chip.month), 1), QTime(0, 0)));
}

QVariant MonthSliderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _chips.size()) return {};
    const DateFilter& chip = _chips.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return chipLabel(chip);
    if (role == SelectedRole) return chip.year == _current.year && chip.month == _current.month;
    return {};
}

void MonthSliderModel::setCurrent(const DateFilter& filter) {
    _current = filter;
    // Sent for the whole list because both the chip that loses the mark and the one that gains it
    // change, and neither row is looked up. With an empty list the last row would be -1, hence the
    // test.
    if (!_chips.isEmpty()) Q_EMIT dataChanged(index(0), index(int(_chips.size()) - 1), {SelectedRole});
}

MonthSlider::MonthSlider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MonthSlider"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _model = new MonthSliderModel(this);
    // The listener below reports later changes only through its callback, so the state of the
    // moment is copied here.
    _model->setCurrent(CategoryDateProvider::instance().state());
    _list = new QListView(this);
    _list->setModel(_model);
    _list->setItemDelegate(new MonthSliderDelegate(_list));
    _list->setFlow(QListView::LeftToRight);
    _list->setWrapping(false);
    _list->setUniformItemSizes(false);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's own selection is off, so SelectedRole remains the one source of the highlight.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _list->viewport()->setAutoFillBackground(false);
    _list->setCursor(Qt::PointingHandCursor);
    _list->setFixedHeight(48 + 10);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { tapChip(index.row()); });
    installRowActivationKeys(_list, [this](int row) { tapChip(row); });
    column->addWidget(_list);
    // The callback captures this, so the returned id is kept and the destructor removes the
    // listener; otherwise a later change would call into a destroyed widget.
    _listener = CategoryDateProvider::instance().addListener([this] { _model->setCurrent(CategoryDateProvider::instance().state()); });
    base::followTheme(this, [this] { _list->viewport()->update(); });
}

MonthSlider::~MonthSlider() { CategoryDateProvider::instance().removeListener(_listener); }

void MonthSlider::tapChip(int row) {
    if (row < 0 || row >= _model->chips().size()) return;
    // The reference stays valid through setState, because the model's chip list is not altered
    // after construction.
    const DateFilter& chip = _model->chips().at(row);
    const DateFilter& state = CategoryDateProvider::instance().state();
    // A tap on the chip already in force ends here, without another setState.
    if (state.year == chip.year && state.month == chip.month) return;
    CategoryDateProvider::instance().setState(chip);
}

MonthSwitchArrowButton::MonthSwitchArrowButton(bool left, std::function<void()> onTap, QWidget* parent)
    : QToolButton(parent), _left(left) {
    setObjectName(left ? QStringLiteral("MonthSwitchArrowLeft") : QStringLiteral("MonthSwitchArrowRight"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The 40 by 32 button holds the 24 by 24 arrow that paintEvent draws at (8, 4), which leaves 8
    // at the sides and 4 above and below.
    setFixedSize(24 + 16, 24 + 8);
    connect(this, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void MonthSwitchArrowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? base::withOpacity(theme.colorScheme.onSurface, 0.12) : theme.colorScheme.surface);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    if (hasFocus()) {
        painter.setPen(QPen(theme.colorScheme.secondary, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half a pixel so that the 1-wide pen falls inside the widget and is not cut
        // off at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    QImage arrow = base::glyphPicture(base::Glyph::ChevronRight, 24, theme.textMain).toImage();
    // Both directions share the right chevron; the left one is its horizontal mirror image.
    if (_left) arrow = arrow.mirrored(true, false);
    painter.drawImage(QRect(8, 4, 24, 24), arrow);
}
