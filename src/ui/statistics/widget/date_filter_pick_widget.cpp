/*
 * Shows one period as a title between two arrows and turns clicks, keys and picked months into new
 * filters for the owner. Steps from the arrows, the Left and Right keys and the public step
 * methods meet in _onAdd, which tests the filter, asks canChange and computes the next filter; a
 * picked month goes to onChanged without that question. No new filter is stored here: the bar
 * changes once the owner calls setDateFilter. _refresh then works out both texts and the arrows'
 * visibility, and the centre button measures and paints itself from those texts.
 */
#include "ui/statistics/widget/date_filter_pick_widget.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include "bean/book_config.h"
#include "stat/date_filter_step.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/month_slider.h"
#include "ui/widget/zt_widget_support.h"

// The centre of the bar: the title (and the book month under it) with a
// down arrow, one rounded tap target on the surface colour.
class DateFilterPickCenter : public QAbstractButton {
public:
    explicit DateFilterPickCenter(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("DateFilterPickCenter"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The fonts come from the theme, so a theme change can alter the size as well as the
        // colours.
        base::followTheme(this, [this] {
            updateGeometry();
            update();
        });
    }

    // Both texts are set before anything is measured, because the title font depends on whether
    // the subtitle is empty. paintEvent draws _title itself; the accessible name joins both lines.
    void setTexts(const QString& title, const QString& subtitle) {
        _title = title;
        _subtitle = subtitle;
        setText(title);
        setAccessibleName(subtitle.isEmpty() ? title : title + QLatin1Char(' ') + subtitle);
        updateGeometry();
        update();
    }
    const QString& title() const { return _title; }
    const QString& subtitle() const { return _subtitle; }

    // Must add up the same parts as paintEvent. A title 80 wide with no subtitle gives 10 + 82 + 2
    // + 18 + 10 = 122; a font height of 20 gives 28, which is raised to 32.
    QSize sizeHint() const override {
        const QFontMetrics titleMetrics(_titleFont());
        int textWidth = titleMetrics.horizontalAdvance(_title) + 2;
        int height = titleMetrics.height();
        if (!_subtitle.isEmpty()) {
            const QFontMetrics small(_smallFont());
            textWidth = std::max(textWidth, small.horizontalAdvance(_subtitle) + 2);
            height += small.height();
        }
        return QSize(kPadH + textWidth + 2 + kArrow + kPadH, std::max(32, height + 8));
    }
    // The layout is asked not to go below the full text; paintEvent still elides when the button
    // ends up narrower.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent* event) override {
        _hover = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        _hover = false;
        update();
        QAbstractButton::leaveEvent(event);
    }
    // Return and Enter click at once, and keys not handled here keep the usual button behaviour.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        // Left and Right belong to the bar, which steps the period.
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            // An ignored key event travels on to the parent, whose keyPressEvent does the step.
            // The base class would take the arrow keys to move the focus.
            event->ignore();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = base::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme.colorScheme.surface;
        // Pressed wins over hover. Hover darkens a light surface and lightens a dark one, so that
        // it shows in both kinds of theme.
        if (isDown()) fill = base::withOpacity(theme.colorScheme.onSurface, 0.12);
        else if (_hover) fill = fill.lightness() > 128 ? fill.darker(104) : fill.lighter(125);
        painter.setPen(hasFocus() ? QPen(theme.colorScheme.secondary, 1) : Qt::NoPen);
        painter.setBrush(fill);
        // The half pixel inset puts the 1 pixel focus outline on pixel centres and keeps it inside
        // the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

        const QColor color = theme.appBarTitle.color.isValid() ? theme.appBarTitle.color : theme.textMain;
        const QFont titleFont = _titleFont();
        const QFontMetrics titleMetrics(titleFont);
        const QFont smallFont = _smallFont();
        const QFontMetrics smallMetrics(smallFont);
        // What is left for text after padding, gap and arrow. A width of 122 leaves 82, just what
        // sizeHint asked for; a width of 100 leaves 60 and a longer title is elided.
        const int available = std::max(0, width() - 2 * kPadH - 2 - kArrow);
        int textWidth = titleMetrics.horizontalAdvance(_title) + 2;
        if (!_subtitle.isEmpty()) textWidth = std::max(textWidth, smallMetrics.horizontalAdvance(_subtitle) + 2);
        textWidth = std::min(textWidth, available);
        // Text and arrow are centred as one block. With width 200 and text 82, left is (200 - 82 -
        // 2 - 18) / 2 = 49; it never falls below the padding.
        const int left = std::max(kPadH, (width() - textWidth - 2 - kArrow) / 2);
        const int blockHeight = titleMetrics.height() + (_subtitle.isEmpty() ? 0 : smallMetrics.height());
        const int top = (height() - blockHeight) / 2;

        painter.setFont(titleFont);
        painter.setPen(color);
        painter.drawText(QRect(left, top, textWidth, titleMetrics.height()), Qt::AlignCenter,
                         titleMetrics.elidedText(_title, Qt::ElideRight, textWidth));
        if (!_subtitle.isEmpty()) {
            painter.setFont(smallFont);
            painter.setPen(theme.textSubtitle);
            painter.drawText(QRect(left, top + titleMetrics.height(), textWidth, smallMetrics.height()),
                             Qt::AlignCenter, smallMetrics.elidedText(_subtitle, Qt::ElideRight, textWidth));
        }
        painter.drawPixmap(QPoint(left + textWidth + 2, (height() - kArrow) / 2),
                           base::glyphPicture(base::Glyph::ChevronDown, kArrow, color));
    }

private:
    static constexpr int kArrow = 18;
    static constexpr int kPadH = 10;

    QFont _titleFont() const {
        const ThemeData& theme = base::theme();
        QFont f = font();
        // One line: the app bar's title look; two lines: a body title over the small range.
        const ThemeTextStyle& style = _subtitle.isEmpty() ? theme.appBarTitle : theme.titleSmall;
        // A theme size or weight of 0 or less counts as unset, since a font needs a pixel size
        // above 0.
        f.setPixelSize(style.size > 0 ? style.size : 16);
        f.setWeight(QFont::Weight(style.weight > 0 ? style.weight : 600));
        return f;
    }
    QFont _smallFont() const {
        const ThemeTextStyle& style = base::theme().bodySmall;
        QFont f = font();
        f.setPixelSize(style.size > 0 ? style.size : 12);
        return f;
    }

    QString _title;
    QString _subtitle;
    bool _hover = false;
};

DateFilterPickWidget::DateFilterPickWidget(Params params, QWidget* parent)
    : QWidget(parent), _params(std::move(params)) {
    setObjectName(QStringLiteral("DateFilterPickWidget"));
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(0, 4, 0, 4);
    _row->setSpacing(8);
    _previous = new MonthSwitchArrowButton(true, [this] { _onAdd(true); }, this);
    _center = new DateFilterPickCenter(this);
    _next = new MonthSwitchArrowButton(false, [this] { _onAdd(false); }, this);
    connect(_center, &QAbstractButton::clicked, this, &DateFilterPickWidget::chooseMonth);
    // A focused arrow button receives its keys before the bar does, so the bar watches both to
    // catch Left and Right first.
    _previous->installEventFilter(this);
    _next->installEventFilter(this);
    // The equal stretches at both ends keep the group centred, also when the arrows are hidden.
    _row->addStretch(1);
    _row->addWidget(_previous);
    _row->addWidget(_center);
    _row->addWidget(_next);
    _row->addStretch(1);
    if (_params.expand) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        // Maximum makes the size hint the upper limit, so the bar does not take spare width.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    base::followLanguage(this, [this] { _refresh(); });
    // Must come after the arrows and the centre exist, as it writes to all three.
    _refresh();
}

// Does not call onChanged, so the owner can call it from inside that callback without a loop.
void DateFilterPickWidget::setDateFilter(const DateFilter& filter) {
    _params.dateFilter = filter;
    _refresh();
}

void DateFilterPickWidget::setBookFilter(const std::optional<BookFilter>& filter) {
    if (filter) {
        // Starts from a fresh BookFilter, so nothing of the former one stays behind.
        _params.bookFilter.emplace();
        _params.bookFilter->copy(*filter, false);
    } else {
        _params.bookFilter.reset();
    }
    _refresh();
}

QWidget* DateFilterPickWidget::centre() const { return _center; }

QString DateFilterPickWidget::title() const { return _center->title(); }
QString DateFilterPickWidget::subtitle() const { return _center->subtitle(); }
// Reads the arrow's own hidden flag, so the answer also holds while the bar itself is not on
// screen.
bool DateFilterPickWidget::arrowsShown() const { return !_previous->isHidden(); }

void DateFilterPickWidget::_refresh() {
    const DateFilter& filter = _params.dateFilter;
    QString title;
    if (_params.titleBuilder) {
        if (auto built = _params.titleBuilder(filter)) title = *built;
    }
    // Reached without a builder, and also when the builder returns nothing or an empty string.
    if (title.isEmpty()) title = filter.getTitleForStat();
    QString subtitle;
    if (filter.isMonthFilter() && _params.bookFilter) {
        const std::optional<BookConfig> config = _params.bookFilter->getBookConfig();
        // Only a month filter whose book has a custom month gets a second line; a missing config
        // or range leaves the title alone.
        if (config && config->isCustomMonth()) {
            subtitle = BookConfig::getRangDisplay(&*config, int(filter.year), int(filter.month), true).value_or(QString());
        }
    }
    _center->setTexts(title, subtitle);
    const bool arrows = date_filter_step::supportsQuickSwitch(filter);
    _previous->setVisible(arrows);
    _next->setVisible(arrows);
    updateGeometry();
}

void DateFilterPickWidget::_onAdd(bool previous) {
    // Keys and the step methods work without a visible arrow, so the test that hides the arrows is
    // repeated here.
    if (!date_filter_step::supportsQuickSwitch(_params.dateFilter)) return;
    if (_params.canChange && !_params.canChange(previous)) return;
    const std::optional<DateFilter> next = date_filter_step::step(_params.dateFilter, previous, _params.maxDate);
    // The step is a local value, so it stays valid if the owner calls setDateFilter during the
    // callback. No step, no call.
    if (next && _params.onChanged) _params.onChanged(*next);
}

void DateFilterPickWidget::chooseMonth() {
    // The picker's callback may run after the bar is gone; the guarded pointer then turns the pick
    // into nothing.
    QPointer<DateFilterPickWidget> self(this);
    showMonthPicker(
        window(), date_filter_step::pickerStart(_params.dateFilter),
        [self](const DateFilter& picked) {
            if (self && self->_params.onChanged) self->_params.onChanged(date_filter_step::fromPicked(picked));
        },
        date_filter_step::pickerMaxYear(_params.maxDate));
}

void DateFilterPickWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        _onAdd(true);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        _onAdd(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DateFilterPickWidget::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == _previous || watched == _next) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // Returning true consumes the key, so the arrow button does not move the focus as
            // well.
            _onAdd(key == Qt::Key_Left);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
