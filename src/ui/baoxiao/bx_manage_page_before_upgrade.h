#pragma once

#include <QWidget>
#include <functional>

class ProcessButton;

// The card that explains the new reimbursement scheme and moves the user's
// data to it on the server ("baoxiao/upgradev2"). Once done it remembers
// that ("bx_upgrade_v5"), starts a sync and reports true.
class BaoxiaoUpgradeWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaoxiaoUpgradeWidget(std::function<void(bool)> onDone, QWidget* parent = nullptr);

    void _startUpgrade();
    bool loading() const { return _loading; }
    ProcessButton* confirmButton() const { return _confirm; }

private:
    std::function<void(bool)> _onDone;
    bool _loading = false;
    ProcessButton* _confirm = nullptr;
};

// The reimbursement page until the user's data is upgraded.
class BxManagePageBeforeUpgrade : public QWidget {
    Q_OBJECT
public:
    explicit BxManagePageBeforeUpgrade(std::function<void(bool)> onDone, QWidget* parent = nullptr);
    BaoxiaoUpgradeWidget* upgradeWidget() const { return _upgrade; }

private:
    BaoxiaoUpgradeWidget* _upgrade;
};
