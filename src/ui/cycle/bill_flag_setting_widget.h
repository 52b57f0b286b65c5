#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class ZTLabelWidget;
class QHBoxLayout;
class ZTListTile;

// The "Bill Mark" row of plan and task forms: the flag of the bills they
// will make, edited in the bill-flag dialog. Reports (marks still on, flag)
// on every confirm of the dialog.
class BillFlagSettingWidget : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(bool on, int flag)>;

    BillFlagSettingWidget(std::optional<int> flag, int billType, Callback onChanged, QWidget* parent = nullptr);

    int flag() const { return _flag; }
    // The label, none without a bit set; its text: empty when no bit is set.
    static QString labelText(int flag);
    ZTLabelWidget* label() const { return _label; }
    ZTListTile* tile() const { return _tile; }

    // The dialog's report.
    void onFlagChosen(bool on, int flag);
    void openDialog();

private:
    void _rebuild();

    int _flag;
    int _billType;
    Callback _onChanged;
    ZTListTile* _tile = nullptr;
    ZTLabelWidget* _label = nullptr;
    QHBoxLayout* _trailingRow = nullptr;
};
