/*
 * Provides a refresh button that limits how often it can be tapped, and a wrapper that turns pulls
 * on a scrollable child into an asynchronous refresh. The wrapper filters events of the child's
 * scroll areas, adds up wheel or drag distance, shows it as a growing arc and calls show() once
 * the threshold is met. show(), the F5 shortcut and the pulls all end in the run() coroutine, and
 * the _refreshing flag keeps a second run from starting. The button keeps its own state, which its
 * owner switches from outside.
 */
#include "ui/widget/zt_refresh_controls.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "core/functions/functions.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"

namespace {

// The round spinner of the pull: an arc that grows with the pull and turns
// while refreshing, on a small card-coloured disc.
class RefreshPullSpinner : public QWidget {
public:
    explicit RefreshPullSpinner(QWidget* parent) : QWidget(parent), _turn(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("ZTRefreshSpinner"));
        setFixedSize(40, 40);
        // The spinner lies over the list, so mouse events have to pass through to what is below
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        _turn->setStartValue(0.0);
        _turn->setEndValue(360.0);
        _turn->setDuration(1200);
        // A loop count of -1 repeats until stop() is called; each turn takes 1200 ms.
        _turn->setLoopCount(-1);
        connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            _angle = v.toDouble();
            update();
        });
    }
    void setFraction(double fraction, bool spinning) {
        _fraction = std::clamp(fraction, 0.0, 1.0);
        if (spinning && _turn->state() != QAbstractAnimation::Running) _turn->start();
        if (!spinning) _turn->stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& theme = base::theme();
        p.setPen(QPen(base::withOpacity(theme.hintColor, 0.3), 1));
        p.setBrush(theme.cardColor);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        QPen pen(ZTRefreshIndicator::indicatorColor(), ZTRefreshIndicator::kLineWidth);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt measures arcs in sixteenths of a degree. A full pull spans 270 degrees, or 4320
        // units, and the floor of 0.08 keeps about 21 degrees visible at the start of a pull.
        const int span = int(std::max(0.08, _fraction) * 270 * 16);
        // 90 degrees is the top of the circle. Qt counts counter-clockwise, so subtracting the
        // angle and negating the span make the arc grow and turn clockwise.
        p.drawArc(QRectF(rect()).adjusted(11, 11, -11, -11), int((90 - _angle) * 16), -span);
    }

private:
    QVariantAnimation* _turn;
    double _fraction = 0;
    double _angle = 0;
};

}  // namespace

// The content is not built here, because contentColor() is pure virtual and cannot be called until
// the derived constructor runs.
ZTRefreshButtonBase::ZTRefreshButtonBase(std::function<void()> callback, QWidget* parent)
    : QToolButton(parent), _callback(std::move(callback)) {
    setFixedSize(40, 40);
    setIconSize(QSize(24, 24));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _spinner = new ZTActivityIndicator(QColor(), 10, this);
    layout->addWidget(_spinner, 0, Qt::AlignCenter);
    _spinner->hide();
    connect(this, &QToolButton::clicked, this, &ZTRefreshButtonBase::callbackOnClick);
}

void ZTRefreshButtonBase::updateRefreshState(bool refreshing) {
    if (refreshing == _refreshing) return;
    _refreshing = refreshing;
    buildContent(contentColor());
}

// Runs on a state change and also when the derived button follows a theme change, so _builds
// counts both.
void ZTRefreshButtonBase::buildContent(const QColor& color) {
    ++_builds;
    _spinner->setColor(color);
    _spinner->setVisible(_refreshing);
    // The icon is emptied while refreshing so that it does not show behind the spinner.
    setIcon(_refreshing ? QIcon() : QIcon(base::glyphPicture(base::Glyph::Refresh, 24, color)));
    // A radius of 20 on a button of 40 makes the hover background round, and the HexArgb form
    // keeps the 6 % opacity in the style sheet.
    setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 20px; }"
                                 "QToolButton:hover { background: %1; }")
                      .arg(base::withOpacity(color, 0.06).name(QColor::HexArgb)));
}

void ZTRefreshButtonBase::callbackOnClick() {
    const qint64 now = zelto::clock::nowMs();
    // After a tap accepted at 10000, one at 12000 is refused and one at 13000 is accepted, since
    // 3000 is not less than the interval.
    if (now - _lastClickTime < _clickInterval) {
        functions::toast(S::current().common_refresh_too_quick());
        return;
    }
    // Stored before the callback runs, so the interval counts from the tap and not from the end of
    // the callback.
    _lastClickTime = now;
    if (_callback) _callback();
}

ZTRefreshAppBarButton::ZTRefreshAppBarButton(std::function<void()> callback, QWidget* parent)
    : ZTRefreshButtonBase(std::move(callback), parent) {
    setObjectName(QStringLiteral("ZTRefreshAppBarButton"));
    base::followTheme(this, [this] { buildContent(contentColor()); });
    base::followLanguage(this, [this] {
        setToolTip(S::current().common_refresh());
        setAccessibleName(S::current().common_refresh());
    });
}

QColor ZTRefreshAppBarButton::contentColor() const { return base::theme().colorScheme.onPrimary; }

ZTRefreshIndicator::ZTRefreshIndicator(QWidget* child, OnRefresh onRefresh, bool pullEnabled, QWidget* parent)
    : QWidget(parent), _child(child), _onRefresh(std::move(onRefresh)), _pullEnabled(pullEnabled) {
    setObjectName(QStringLiteral("ZTRefreshIndicator"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) {
        layout->addWidget(child);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(child)) watch(area);
        // findChildren returns descendants only, so the child itself is tested separately above.
        // Scroll areas added to the child later are not watched.
        for (QAbstractScrollArea* area : child->findChildren<QAbstractScrollArea*>()) watch(area);
    }
    // The spinner stays out of the layout and floats over the child, which is why placeSpinner()
    // positions it by hand.
    _spinner = new RefreshPullSpinner(this);
    _spinner->hide();
    _f5 = new QShortcut(QKeySequence::Refresh, this);
    // The key works only while the focus is in this widget or its descendants, so several
    // indicators in one window do not compete for it.
    _f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(_f5, &QShortcut::activated, this, [this] {
        // The switch is tested here because show() itself does not look at it.
        if (_pullEnabled) show();
    });
}

QColor ZTRefreshIndicator::indicatorColor() {
    const ColorScheme& scheme = base::theme().colorScheme;
    return scheme.primary == QColor(Qt::white) && scheme.primary.alpha() == 255 ? scheme.secondary : scheme.primary;
}

void ZTRefreshIndicator::setPullEnabled(bool enabled) { _pullEnabled = enabled; }

// Wheel and mouse events arrive at the viewport first, so it is filtered as well as the area;
// eventFilter finds the area from either one.
void ZTRefreshIndicator::watch(QAbstractScrollArea* area) {
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
}

bool ZTRefreshIndicator::atTop(QAbstractScrollArea* area) const {
    QScrollBar* bar = area->verticalScrollBar();
    // An area without a vertical bar counts as being at the top.
    return !bar || bar->value() <= bar->minimum();
}

void ZTRefreshIndicator::setPull(double fraction) {
    // While a refresh runs, the spinner belongs to run(), and a pull must not stop or hide it.
    if (_refreshing) return;
    if (fraction <= 0) {
        _spinner->hide();
        return;
    }
    static_cast<RefreshPullSpinner*>(_spinner)->setFraction(fraction, false);
    placeSpinner();
    _spinner->show();
    _spinner->raise();
}

bool ZTRefreshIndicator::eventFilter(QObject* watched, QEvent* event) {
    QAbstractScrollArea* area = nullptr;
    if (auto* w = qobject_cast<QWidget*>(watched)) {
        area = qobject_cast<QAbstractScrollArea*>(w);
        // For a viewport the scroll area is its parent.
        if (!area) area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    }
    if (!area || !_pullEnabled || _refreshing) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int dy = wheel->angleDelta().y();
        // With the usual 120 per wheel notch, the first notch at the top shows the arc at 0.5 and
        // the second reaches 240 and starts the refresh.
        if (dy > 0 && atTop(area)) {
            _wheelPull += dy;
            setPull(double(_wheelPull) / kWheelPull);
            if (_wheelPull >= kWheelPull) {
                _wheelPull = 0;
                show();
            }
            // The event is consumed, so the pull does not also scroll an enclosing area.
            return true;
        }
        // Scrolling down, or up while not yet at the top, discards the collected distance, so a
        // pull has to be made without a break.
        _wheelPull = 0;
        setPull(0);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        _dragging = mouse->button() == Qt::LeftButton && atTop(area);
        // Global coordinates keep the distance the same whichever watched widget receives the
        // later events.
        _pressPos = mouse->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseMove:
        if (_dragging) {
            const int dy = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - _pressPos.y();
            // A drag of 40 gives 0.5, and a drag upwards gives a negative value, which hides the
            // arc.
            setPull(double(dy) / kDragPull);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (_dragging) {
            _dragging = false;
            const int dy = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - _pressPos.y();
            setPull(0);
            // The top is tested again because the list may have scrolled during the drag. Exactly
            // 80 pixels are enough.
            if (dy >= kDragPull && atTop(area)) show();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// This hides QWidget::show(), which is not virtual: on this type the call starts a refresh and
// does not make the widget visible.
void ZTRefreshIndicator::show() {
    if (_refreshing) return;
    run();
}

QCoro::Task<> ZTRefreshIndicator::run() {
    // The widget may be destroyed while the refresh is awaited, so this pointer is checked before
    // any member is touched again.
    QPointer<ZTRefreshIndicator> self(this);
    // Set before _onRefresh is called, so a show() from inside it does nothing.
    _refreshing = true;
    static_cast<RefreshPullSpinner*>(_spinner)->setFraction(0.75, true);
    placeSpinner();
    _spinner->show();
    _spinner->raise();
    // Without a function the refresh ends at once.
    if (_onRefresh) co_await _onRefresh();
    if (!self) co_return;
    _refreshing = false;
    static_cast<RefreshPullSpinner*>(_spinner)->setFraction(0, false);
    _spinner->hide();
}

// In a width of 400 the spinner of 40 starts at x = 180, so it has to be placed again on each
// resize.
void ZTRefreshIndicator::placeSpinner() { _spinner->move((width() - _spinner->width()) / 2, 12); }

void ZTRefreshIndicator::resizeEvent(QResizeEvent* event) {
    placeSpinner();
    QWidget::resizeEvent(event);
}

// Only hosts the child: no events are filtered and no shortcut is set. The layout makes this
// widget the child's parent, and a null child leaves it empty.
ZTRefreshIndicatorAdaptive::ZTRefreshIndicatorAdaptive(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZTRefreshIndicatorAdaptive"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}
