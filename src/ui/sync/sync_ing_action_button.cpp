/*
 * Keeps a button visible only while a sync runs: the state listener calls rebuild, which also
 * renews the translated texts.
 */
#include "ui/sync/sync_ing_action_button.h"

#include <QPointer>

#include "core/functions/functions.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_activity_indicator.h"

SyncIngActionButton::SyncIngActionButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("SyncIngActionButton"));
    setAutoRaise(true);
    setFixedSize(40, 40);
    _indicator = new ZTActivityIndicator(QColor(), 10, this);
    // Lets a press on the indicator reach the button beneath it.
    _indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres 20 pixels in the fixed 40: (40 - 20) / 2 = 10.
    _indicator->setGeometry(10, 10, 20, 20);
    connect(this, &QToolButton::clicked, this, [] { functions::toast(S::current().sync_ing()); });
    QPointer<SyncIngActionButton> self(this);
    _stateListener = syncStateProvider().addListener([self] {
        if (self) self->rebuild();
    });
    rebuild();
}

// Ends the callbacks for this button.
SyncIngActionButton::~SyncIngActionButton() { syncStateProvider().removeListener(_stateListener); }

void SyncIngActionButton::rebuild() {
    const bool syncing = syncStateProvider().state().isSyncing;
    setToolTip(S::current().sync_ing());
    setAccessibleName(S::current().sync_ing());
    setVisible(syncing);
}
