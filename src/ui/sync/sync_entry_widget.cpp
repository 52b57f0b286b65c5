/*
 * Shows a card that starts a sync and hides itself when there is no text for the current state.
 * The sync state listener and the constructor call rebuild, which reads the state and the last
 * pull time and sets text, indicator and visibility together. Mouse events are sorted into a
 * delayed tap or an immediate doubleTap, while keys tap directly. Both go through
 * SyncEntrySyncer::current, so a replaced syncer takes effect on the next call.
 */
#include "ui/sync/sync_entry_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "core/functions/functions.h"
#include "home/home_header_support.h"
#include "core/platform/delays.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/sync_state.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

// A static inside the function is built on first use, so it does not depend on the start order of
// other globals.
SyncEntrySyncer& installedSyncEntrySyncer() {
    static SyncEntrySyncer syncer;
    return syncer;
}

}  // namespace

// Fills the gaps in a copy, each function on its own, so a test may replace just one and the
// installed value keeps its empty slots.
SyncEntrySyncer SyncEntrySyncer::current() {
    SyncEntrySyncer syncer = installedSyncEntrySyncer();
    if (!syncer.lastSyncTimeInSec) syncer.lastSyncTimeInSec = [] { return DataSyncerV2::instance().getLastSyncTimeInSec(); };
    if (!syncer.startSync) syncer.startSync = [] { static_cast<void>(DataSyncerV2::instance().startSync()); };
    return syncer;
}

void SyncEntrySyncer::setForTests(SyncEntrySyncer syncer) { installedSyncEntrySyncer() = std::move(syncer); }

SyncEntryWidget::SyncEntryWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SyncEntryWidget"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(8);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("SyncEntryText"));
    _label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _indicator = new ZTActivityIndicator(QColor(), 10, this);
    row->addWidget(_label, 1);
    row->addWidget(_indicator);
    base::followTheme(this, [this] {
        base::styleLabel(_label, 14, 0, base::theme().textMain);
        update();
    });
    QPointer<SyncEntryWidget> self(this);
    // The returned id is kept because the destructor needs it to remove the listener.
    _stateListener = syncStateProvider().addListener([self] {
        if (self) self->rebuild();
    });
    rebuild();
}

SyncEntryWidget::~SyncEntryWidget() { syncStateProvider().removeListener(_stateListener); }

void SyncEntryWidget::rebuild() {
    const SyncState state = syncStateProvider().state();
    const qint64 last = SyncEntrySyncer::current().lastSyncTimeInSec();
    const std::optional<QString> text = home_header::syncEntryText(state, last);
    if (!text) {
        // The label is cleared too, so that text() is empty while the card is hidden.
        setVisible(false);
        _label->clear();
        return;
    }
    logger::logd(QStringLiteral("sync entry: last pull %1, syncing %2, count %3")
                     .arg(last)
                     .arg(state.isSyncing ? 1 : 0)
                     .arg(state.count));
    _label->setText(*text);
    setAccessibleName(*text);
    _indicator->setVisible(state.isSyncing);
    setVisible(true);
}

QString SyncEntryWidget::text() const { return _label->text(); }

// Reads the indicator's own flag, so it does not depend on the card being on screen.
bool SyncEntryWidget::showsIndicator() const { return !_indicator->isHidden(); }

// The gap must be more than 2 seconds: with a last pull at 100, a tap at 102 only shows the toast
// and one at 103 starts a sync. A time of 0 passes, being far in the past.
void SyncEntryWidget::tap() {
    const SyncEntrySyncer syncer = SyncEntrySyncer::current();
    if (zelto::clock::nowSeconds() - syncer.lastSyncTimeInSec() > 2) syncer.startSync();
    else functions::toast(S::current().common_refresh_too_quick());
}

void SyncEntryWidget::doubleTap() { SyncEntrySyncer::current().startSync(); }

void SyncEntryWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(painter, QRectF(rect()));
    if (hasFocus()) {
        painter.setPen(QPen(base::theme().colorScheme.secondary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}

// Accepting the press makes this widget receive the matching release. A new press also ends any
// earlier swallowing.
void SyncEntryWidget::mousePressEvent(QMouseEvent* event) {
    _swallowRelease = false;
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SyncEntryWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs a left press on the card and a release still inside it; dragging out cancels it.
    const bool tapped = _pressed && !_swallowRelease && rect().contains(event->position().toPoint());
    _pressed = false;
    _swallowRelease = false;
    if (!tapped) return;
    // A second click may follow: the click counts once it does not.
    if (_pendingTap) Delays::current().cancel(_pendingTap);
    QPointer<SyncEntryWidget> self(this);
    // Waits for the double-click interval before tapping. 0 in _pendingTap means that nothing is
    // waiting, so it is reset before tap runs.
    _pendingTap = Delays::current().after(QApplication::doubleClickInterval(), this, [self] {
        if (!self) return;
        self->_pendingTap = 0;
        self->tap();
    });
}

// Qt sends this in place of the second press. It cancels the tap waiting from the first click, so
// one double click does not start two syncs, and marks the release that follows to be ignored.
void SyncEntryWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (_pendingTap) Delays::current().cancel(_pendingTap);
    _pendingTap = 0;
    _swallowRelease = true;
    doubleTap();
}

void SyncEntryWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}
