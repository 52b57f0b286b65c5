#pragma once

#include <QWidget>

#include "settings/labs_presenter_impl.h"

class QVBoxLayout;
class ZTListTile;
class ZTSwitchWidget;

// The technical options: region, network route, proxy, the frame-rate
// overlay, the reset of the sync (logged in), the bills waiting for the
// sync and the local log.
class LabsPage : public QWidget {
    Q_OBJECT
public:
    explicit LabsPage(QWidget* parent = nullptr);
    ~LabsPage() override;

    LabsPresenterImpl& presenter() { return _presenter; }
    ZTListTile* tileOf(const QString& name) const;
    void rebuild();

    void _showNetworkHost();
    void _toggleFPS();
    void _showResetSyncDialog();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LabsPresenterImpl _presenter;
    QWidget* _body = nullptr;
    QVBoxLayout* _column = nullptr;
    int _syncListener = 0;
};
