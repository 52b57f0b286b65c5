/*
 * Lets the user page through years in blocks and tells the owner the block in view. An arrow click
 * moves _start, then onCallback() fits the block to the bounds, reports it and redraws the title
 * and arrows. _end is always worked out from _start and the span, so the two must change together
 * through _ensureRange(). A span of 4 covers five years, as both ends count.
 */
#include "ui/widget/range_year_switch_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"

namespace {

QString rangeYearText(int year) { return DateTimeExtension::formattedYear(QDateTime(QDate(year, 1, 1), QTime(0, 0))); }

}  // namespace

RangeYearSwitchWidget::RangeYearSwitchWidget(std::function<void(const Pair<int, int>&)> callback, int span, int minYear,
                                             int maxYear, QWidget* parent)
    : QWidget(parent), _callback(std::move(callback)), _span(span), _minYear(minYear), _maxYear(maxYear) {
    setObjectName(QStringLiteral("RangeYearSwitchWidget"));
    // Starts with the block that ends in the current year: in 2024 a span of 4 gives 2020 to 2024,
    // unless a bound moves it.
    _start = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date().year() - span;
    _ensureRange();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _left = new QToolButton(this);
    _right = new QToolButton(this);
    _left->setObjectName(QStringLiteral("RangeYearLeft"));
    _right->setObjectName(QStringLiteral("RangeYearRight"));
    _title = new QLabel(this);
    for (QToolButton* button : {_left, _right}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    connect(_left, &QToolButton::clicked, this, [this] { _goLeft(); });
    connect(_right, &QToolButton::clicked, this, [this] { _goRight(); });
    row->addWidget(_left);
    row->addWidget(_title);
    row->addWidget(_right);
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        // Both arrows come from one glyph, mirrored for the left. The picture added for the
        // Disabled mode is picked by QIcon itself once _refresh() turns a button off.
        const QPixmap next = base::glyphPicture(base::Glyph::ChevronRight, 24, theme.textMain);
        QIcon right(next);
        right.addPixmap(base::glyphPicture(base::Glyph::ChevronRight, 24, theme.disabledColor), QIcon::Disabled);
        QIcon left(QPixmap::fromImage(next.toImage().mirrored(true, false)));
        left.addPixmap(QPixmap::fromImage(base::glyphPicture(base::Glyph::ChevronRight, 24, theme.disabledColor).toImage().mirrored(true, false)),
                       QIcon::Disabled);
        _right->setIcon(right);
        _left->setIcon(left);
        base::styleLabel(_title, 16, 500, theme.textMain);
    });
    // Fills the title and arrows without calling the callback, so the owner reads the first block
    // from startYear() and endYear().
    _refresh();
}

// The start is settled first because the end is derived from it, and only then is the end cut.
// With a span of 4 and a last year of 2026, a start of 2025 gives 2029, cut to 2026.
void RangeYearSwitchWidget::_ensureRange() {
    if (_minYear > 0 && _start < _minYear) _start = _minYear;
    if (_maxYear > 0 && _start > _maxYear) _start = _maxYear;
    _end = _start + _span;
    if (_maxYear > 0 && _end > _maxYear) _end = _maxYear;
}

void RangeYearSwitchWidget::_goLeft() {
    // One more than the span, because both ends belong to the block: from 2020 to 2024 with a span
    // of 4 this lands on 2015 to 2019. A start below the first year is pulled up afterwards, so
    // that block can overlap the one just left.
    _start = _start - _span - 1;
    onCallback();
}

void RangeYearSwitchWidget::_goRight() {
    _start = _end + 1;
    onCallback();
}

void RangeYearSwitchWidget::onCallback() {
    _ensureRange();
    if (_callback) _callback(Pair<int, int>(_start, _end));
    _refresh();
}

QString RangeYearSwitchWidget::title() const {
    // Equal ends show as a single year, which happens with a span of 0 or when the last year cuts
    // the block down to its start.
    if (_start < _end) return rangeYearText(_start) + QLatin1Char('-') + rangeYearText(_end);
    return rangeYearText(_start);
}

void RangeYearSwitchWidget::_refresh() {
    _title->setText(title());
    // A disabled button sends no clicks, so the user cannot step past a bound. A bound of 0 or
    // below never disables its arrow.
    _left->setEnabled(!(_minYear >= 1 && _start <= _minYear));
    _right->setEnabled(!(_maxYear >= 1 && _end >= _maxYear));
}
