#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>

class BillFlagContract {
public:
    class View {
    public:
        virtual ~View() = default;
        virtual void refresh() {}
        // Closes the dialog (before the caller hears of the choice).
        virtual void closeDialog() {}
        // Asks whether the feature really goes off; the view answers with
        // onCloseAlertConfirmed or onCloseAlertCancelled (a dismissed alert
        // counts as cancelled).
        virtual void showCloseAlert() {}
    };
};

// The flag bits of the bill being entered and the switch of the whole
// bill-flag feature.
class BillFlagPresenterImpl {
public:
    static constexpr int kFlagNotCount = 1;   // left out of the income and spending totals
    static constexpr int kFlagNotBudget = 2;  // left out of budgets
    // (feature on, bits); bits are 0 when the feature was switched off.
    using Callback = std::function<void(bool on, int flag)>;

    BillFlagPresenterImpl(BillFlagContract::View* view, int flag, int billType, Callback callback);

    int flag() const { return _flag; }
    bool isOn() const { return _isOn; }
    bool isChecked(int bit) const { return (_flag & bit) != 0; }
    // Income bills are never in budgets: no budget box.
    bool showBudgetBox() const;

    // Flips a bit; nothing while the feature is off.
    void _toggleFlag(int bit);
    // Closes the dialog and reports once.
    void _onConfirm();
    // The feature switch: on again at once; off asks first.
    void _onClose();
    void onCloseAlertConfirmed();
    void onCloseAlertCancelled();

    // Replaces the server call of the switch (none: the real one).
    using UpdateConfig = std::function<void(const QString& userId, const nlohmann::ordered_json& config)>;
    static void setUpdateConfigForTests(UpdateConfig call);

private:
    // Stores the switch off for the user and tells the server.
    void _updateApiConfig();

    BillFlagContract::View* _view;
    int _flag;
    int _billType;
    Callback _callback;
    bool _isOn = true;
    bool _reported = false;
};
