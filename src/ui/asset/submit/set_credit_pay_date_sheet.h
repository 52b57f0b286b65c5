#pragma once

#include <functional>
#include <optional>

#include "asset/submit_asset_presenter_impl.h"
#include "ui/widget/choose_date_sheet.h"

class QPushButton;

// The payment-day sheet: "Fixed billing date" or "N days after billing
// date", and the 31 days; a day builds the text ("5" or "5d"), closes the
// sheet and hands the text over. Switching the kind clears the mark.
class SetCreditPayDateSheet : public ChooseDateSheet {
    Q_OBJECT
public:
    SetCreditPayDateSheet(const std::optional<QString>& payDate, std::function<void(const QString&)> onChosen,
                          QWidget* parent = nullptr);
    // Opens it as a sheet.
    static void show(QWidget* context, const std::optional<QString>& payDate, std::function<void(const QString&)> onChosen);

    const SetCreditPayDateState& state() const { return _state; }
    QPushButton* segment(int mode) const;
    void switchMode(int mode);

private:
    void _chose(int day);

    SetCreditPayDateState _state;
    std::function<void(const QString&)> _onChosen;
    QPushButton* _fixed = nullptr;
    QPushButton* _days = nullptr;
};
