#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class ZTActivityIndicator;

// What the sync controls ask of the bill synchroniser; tests put their own
// in place.
struct SyncEntrySyncer {
    // The last pull time recorded for the logged-in user, in seconds; 0 for
    // none.
    std::function<qint64()> lastSyncTimeInSec;
    // Starts a full sync; its result is not awaited.
    std::function<void()> startSync;

    // The installed syncer, else DataSyncerV2.
    static SyncEntrySyncer current();
    // Empty functions restore DataSyncerV2.
    static void setForTests(SyncEntrySyncer syncer);
};

// The first-sync card of the phone bill list: until the synchroniser has
// recorded a first pull for the user, it invites them to start syncing
// ("Tap to start syncing") and, while a sync runs, shows its progress with an activity
// indicator. A click starts a sync (unless the last pull was within 2
// seconds); a double click starts one without that test. Once a pull is
// recorded the card is gone. It follows syncStateProvider.
class SyncEntryWidget : public QWidget {
    Q_OBJECT
public:
    explicit SyncEntryWidget(QWidget* parent = nullptr);
    ~SyncEntryWidget() override;

    // Reads the sync state and the last pull time again.
    void rebuild();
    // The text shown; empty while the card is gone.
    QString text() const;
    bool showsIndicator() const;

    // As a click and a double click on the card.
    void tap();
    void doubleTap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* _label;
    ZTActivityIndicator* _indicator;
    int _stateListener = 0;
    quint64 _pendingTap = 0;
    bool _pressed = false;
    bool _swallowRelease = false;
};
