/*
 * Turns clicks on quick choices and on two month chips into a DateFilter for the owner's callback.
 * A quick choice goes straight to updateFilter, which stores it, redraws the chips and reports it.
 * Months for a custom span are first collected in _customStart and _customEnd and become a filter
 * when confirmed. _rebuild derives the chips' looks from these three members, so it has to run
 * after a change to them.
 */
#include "ui/widget/card_bg_widget.h"
#include "ui/widget/date_filter_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_layout.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"

namespace {

// Read when a chip is clicked, so a drawer left open over New Year still gives the right year.
int drawerThisYear() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date().year(); }

QLabel* drawerHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    base::followTheme(label, [label] { base::styleLabel(label, 15, 700, base::theme().textMain); });
    return label;
}

}  // namespace

DateFilterDrawer::DateFilterDrawer(const DateFilter& filter, std::function<void(const DateFilter&)> onChanged,
                                   QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("DateFilterDrawer"));
    // The owner's filter, so that the quick choice it matches is marked.
    DateFilter own;
    own.copy(filter);
    _filter = own;

    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ZTAppBar::build({.title = s.stat_title_custom(), .closeIcon = base::Glyph::Close, .withDivider = true},
                                      this));
    auto* card = new CardBgWidget(8, this);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(12);
    inner->addWidget(drawerHeading(s.export_date_range(), card));
    auto* flow = new QWidget(card);
    auto* wrap = new ZTWrapLayout(flow, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    const QString this2YearTitle = DateFilter::newMonthFilter().convertThis2Year().getTitle();
    // The labels must stand in the order of the Chip enum, as the same index later picks the
    // chip's test in isMarked.
    const QString labels[chipCount] = {s.date_filter_this_year(), s.date_filter_last_year(), this2YearTitle, s.all()};
    for (int i = 0; i < chipCount; ++i) {
        _chips[i] = new ZTChip(labels[i], flow);
        wrap->addWidget(_chips[i]);
    }
    // The custom months are cleared first because updateFilter redraws the month chips from them;
    // the other way round they would keep showing a span that no longer applies. The same order
    // holds for the three chips below.
    connect(_chips[thisYear], &ZTChip::clicked, this, [this] {
        clearCustom();
        updateFilter(DateFilter::newYearFilter(drawerThisYear()));
    });
    connect(_chips[lastYear], &ZTChip::clicked, this, [this] {
        clearCustom();
        updateFilter(DateFilter::newYearFilter(drawerThisYear() - 1));
    });
    connect(_chips[this2Year], &ZTChip::clicked, this, [this] {
        clearCustom();
        updateFilter(DateFilter::newMonthFilter().convertThis2Year());
    });
    connect(_chips[all], &ZTChip::clicked, this, [this] {
        clearCustom();
        updateFilter(DateFilter());
    });
    inner->addWidget(flow);
    auto* line = new QWidget(card);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    base::followTheme(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, base::theme().dividerColor);
        line->setPalette(palette);
    });
    inner->addWidget(line);
    inner->addWidget(drawerHeading(s.common_custom(), card));
    auto* custom = new QHBoxLayout();
    custom->setSpacing(0);
    _startChip = new ZTChip(QString(), card);
    _endChip = new ZTChip(QString(), card);
    _confirmChip = new ZTChip(s.common_confirm(), card);
    _startChip->setObjectName(QStringLiteral("DateFilterDrawerStart"));
    _endChip->setObjectName(QStringLiteral("DateFilterDrawerEnd"));
    _confirmChip->setObjectName(QStringLiteral("DateFilterDrawerConfirm"));
    auto* tilde = new QLabel(QStringLiteral(" ~ "), card);
    custom->addWidget(_startChip);
    custom->addWidget(tilde);
    custom->addWidget(_endChip);
    custom->addStretch(1);
    custom->addWidget(_confirmChip);
    inner->addLayout(custom);
    // Picking starts from the month of the range in force. With another kind of filter no month is
    // passed, and the picker opens on the current one.
    connect(_startChip, &ZTChip::clicked, this, [this] {
        _startPickMonth(_filter && _filter->isTimeRange() ? _filter->start : std::nullopt, true);
    });
    connect(_endChip, &ZTChip::clicked, this, [this] {
        _startPickMonth(_filter && _filter->isTimeRange() ? _filter->end : std::nullopt, false);
    });
    connect(_confirmChip, &ZTChip::clicked, this, [this] { _confirmCustom(); });
    auto* holder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(12, 12, 12, 12);
    holderLayout->addWidget(card);
    column->addWidget(holder);
    column->addStretch(1);
    // Comes last, because _rebuild touches the chips made above.
    base::followTheme(this, [this, tilde] {
        base::styleLabel(tilde, 14, 0, base::theme().textMain);
        _rebuild();
    });
}

OverlayRoute* DateFilterDrawer::show(QWidget* context, const DateFilter& filter,
                                     std::function<void(const DateFilter&)> onChanged) {
    auto* drawer = new DateFilterDrawer(filter, std::move(onChanged));
    // The background must be filled for the window colour set in _rebuild to show.
    drawer->setAutoFillBackground(true);
    // At most 360 wide and flush with the right edge: an area 1000 wide gives x = 640, and one of
    // 320 is covered in full.
    return showPanelRoute(context, drawer, true, [](const QSize& area, QWidget*) {
        const int width = std::min(area.width(), 360);
        return QRect(area.width() - width, 0, width, area.height());
    });
}

// Not the same set as the chips: this month and last month count although they have no chip here,
// and all time is not tested although it has one.
bool DateFilterDrawer::isDefaultDateFilter(const DateFilter& filter) {
    return filter.isThisMonth() || filter.isLastMonth() || filter.isLastYear() || filter.isThisYear() || filter.isThis2Year();
}

// The mark comes from what the filter holds, not from the last click, so the owner's filter can
// mark a chip as soon as the drawer opens.
bool DateFilterDrawer::isMarked(Chip which) const {
    if (!_filter) return false;
    switch (which) {
    case thisYear: return _filter->isThisYear();
    case lastYear: return _filter->isLastYear();
    case this2Year: return _filter->isThis2Year();
    case all: return _filter->isAll();
    default: return false;
    }
}

// The callback comes last: an owner that reads the drawer inside it finds the new state, and no
// member is touched afterwards should it close the drawer.
void DateFilterDrawer::updateFilter(const DateFilter& filter) {
    _filter = filter;
    _rebuild();
    if (_onChanged) _onChanged(filter);
}

// Redraws nothing by itself; the chip handlers go on to updateFilter, which does.
void DateFilterDrawer::clearCustom() {
    _customStart.reset();
    _customEnd.reset();
}

// Start and end are both held as the first day of their month, so they compare month by month.
// Nothing is reported until the span is confirmed.
void DateFilterDrawer::setCustomMonth(bool isStart, int year, int month) {
    const QDateTime first(QDate(year, month, 1), QTime(0, 0));
    if (isStart) _customStart = first;
    else _customEnd = first;
    _rebuild();
}

void DateFilterDrawer::_startPickMonth(const std::optional<QDateTime>& initial, bool isStart) {
    const QDate date = initial.value_or(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())).date();
    // The drawer may be gone by the time a month is picked, hence the guarded pointer.
    // newMonthFilter takes the month before the year, and a result that is no month filter is
    // ignored.
    QPointer<DateFilterDrawer> guard(this);
    showMonthPicker(this, DateFilter::newMonthFilter(date.month(), date.year()), [guard, isStart](const DateFilter& picked) {
        if (guard && picked.isMonthFilter()) guard->setCustomMonth(isStart, int(picked.year), int(picked.month));
    });
}

// The same month for start and end is accepted. With an end before the start, such as May to
// March, the picked months stay so that one of them can be changed.
void DateFilterDrawer::_confirmCustom() {
    if (!_customStart || !_customEnd) return;
    // A span must not end before it starts.
    if (*_customStart > *_customEnd) {
        functions::toast(S::current().error_end_date_before_start_date());
        return;
    }
    DateFilter range;
    range.setTimeRangeFilter(_customStart, _customEnd);
    updateFilter(range);
}

// Reads the state and changes none of it, so a theme change can run it again at any time.
void DateFilterDrawer::_rebuild() {
    const ThemeData& theme = base::theme();
    const QColor accent = theme.colorScheme.secondary;
    const ZTChipLook marked{base::withOpacity(accent, 0.2), base::withOpacity(accent, 0.2), accent, true, 8};
    const ZTChipLook plain{theme.canvasColor, theme.dividerColor, theme.textMain, false, 8};
    for (int i = 0; i < chipCount; ++i) _chips[i]->setLook(isMarked(Chip(i)) ? marked : plain);
    const S& s = S::current();
    _startChip->setText(_customStart ? DateTimeExtension::formattedMonth(*_customStart) : s.common_start_month());
    _endChip->setText(_customEnd ? DateTimeExtension::formattedMonth(*_customEnd) : s.common_end_month());
    ZTChipLook unset = plain;
    unset.pixelSize = 13;
    _startChip->setLook(_customStart ? marked : unset);
    _endChip->setLook(_customEnd ? marked : unset);
    _confirmChip->setLook({accent, QColor(), theme.colorScheme.onSecondary, false, 8});
    // Shown under the same condition that _confirmCustom tests: both months are set.
    _confirmChip->setVisible(_customStart && _customEnd);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scaffoldBackground);
    setPalette(palette);
}
