#pragma once

#include <QList>
#include <QWidget>

#include "configkit/upgrade_version_info.h"

class OverlayRoute;
class QLabel;
class QPushButton;

// The upgrade offer: title, version, the first six lines of the change log,
// "Not Now" (remembers the version as declined) and "Update Now" (opens the
// download address).
class UpgradeVersionDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxChangeLogLines = 6;

    explicit UpgradeVersionDialog(UpgradeVersionInfo info, QWidget* parent = nullptr);

    static OverlayRoute* show(QWidget* context, const UpgradeVersionInfo& info);

    QPushButton* ignoreButton() const { return _ignore; }
    QPushButton* downloadButton() const { return _download; }
    QList<QLabel*> changeLogLabels() const { return _logs; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void restyle();

    UpgradeVersionInfo _info;
    QLabel* _title = nullptr;
    QLabel* _version = nullptr;
    QList<QLabel*> _logs;
    QPushButton* _ignore = nullptr;
    QPushButton* _download = nullptr;
};
