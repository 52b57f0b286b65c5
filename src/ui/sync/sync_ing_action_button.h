#pragma once

#include <QToolButton>

class ZTActivityIndicator;

// The app-bar action of a running bill sync: a spinning indicator while a
// sync runs (pressing it only says "Syncing..."), nothing otherwise. It
// follows syncStateProvider.
class SyncIngActionButton : public QToolButton {
    Q_OBJECT
public:
    explicit SyncIngActionButton(QWidget* parent = nullptr);
    ~SyncIngActionButton() override;

    void rebuild();
    ZTActivityIndicator* indicator() const { return _indicator; }

private:
    ZTActivityIndicator* _indicator;
    int _stateListener = 0;
};
