#pragma once

#include <functional>
#include <optional>

#include "bean/filter/types_filter.h"
#include "export/export_type_choice.h"
#include "ui/widget/abs_list_sheet.h"

class OverlayRoute;
class ZTTapSurface;

// The bill types to export, several at a time: All, Expense, Income,
// Reimbursable, Transfer, Credit repayment, Refund and Reimbursement
// received, each marked while chosen (All with a double check). Choosing
// All hands it over at once; "Confirm" hands over the choice (none when
// nothing was tapped).
class ExportBillTypeSheet : public AbsListSheetState<int> {
    Q_OBJECT
public:
    ExportBillTypeSheet(const QString& title, const std::optional<TypesFilter>& filter,
                        std::function<void(const std::optional<TypesFilter>&)> onResult, QWidget* parent = nullptr);

    // Opens the sheet; a result closes it, then calls back.
    static OverlayRoute* show(QWidget* context, const QString& title, const std::optional<TypesFilter>& filter,
                              std::function<void(const std::optional<TypesFilter>&)> onResult);

    const ExportTypeChoice& choice() const { return _choice; }
    // A tap on the row of the type.
    void tapType(int type);
    void confirm();
    // The row of the index (after the sheet was shown).
    ZTTapSurface* rowAt(int index) const;

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const int& type, int index) override;
    QList<ActionItem> buildActions() override;

private:
    ExportTypeChoice _choice;
    std::function<void(const std::optional<TypesFilter>&)> _onResult;
    QList<ZTTapSurface*> _rows;
};
