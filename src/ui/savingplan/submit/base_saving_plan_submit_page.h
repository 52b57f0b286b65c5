#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "savingplan/submit/base_saving_plan_submit_state.h"

class OptionEditItem;
class OptionItem;
class ProcessButton;
class QLabel;
class GrowingTextEdit;
class QLineEdit;
class QVBoxLayout;
class SetIconWidget;
class ZTTapSurface;

// The page that creates or changes a saving plan, over its form
// (BaseSavingPlanSubmitState): the icon tile, the name and remark, the
// rows of the plan's rule (added by each page), the currency and start
// date rows and "Save". Enter moves from field to field, Enter in the last
// amount field saves, Escape closes without saving.
class BaseSavingPlanSubmitPage : public QWidget {
    Q_OBJECT
public:
    ~BaseSavingPlanSubmitPage() override;

    // Pushes the page of the mode for a new plan, or of the plan's mode to
    // edit it; false (nothing opens) for the random mode.
    static bool open(QWidget* context, SavingsMode mode, const std::optional<SavingPlan>& plan = std::nullopt);

    BaseSavingPlanSubmitState& state() const { return *_state; }
    ZTTapSurface* iconTile() const { return _iconTile; }
    SetIconWidget* iconWidget() const { return _icon; }
    QLineEdit* nameField() const { return _name; }
    GrowingTextEdit* remarkField() const { return _remark; }
    QList<OptionEditItem*> amountRows() const { return _amountRows; }
    OptionItem* currencyRow() const { return _currencyRow; }
    QLabel* currencyValue() const { return _currencyValue; }
    OptionItem* startRow() const { return _startRow; }
    QLabel* startValue() const { return _startValue; }
    QLabel* previewLabel() const { return _preview; }
    ProcessButton* saveButton() const { return _save; }

    // Shows the form's values again.
    void refresh();
    QCoro::Task<> startSave();
    void showIconPicker();
    void onClickCurrency();
    // The date sheet on the date (or now); a picked date goes to onPicked,
    // then the page redraws.
    void startDatePicker(std::optional<QDateTime> current, std::function<void(const QDateTime&)> onPicked);
    void hideSoftKeyboard();

protected:
    BaseSavingPlanSubmitPage(std::unique_ptr<BaseSavingPlanSubmitState> state, QWidget* parent);

    // The rows of the plan's rule go here, between the remark and the
    // currency; then finishForm adds the common rows, and the page's own
    // rows after them go before "Save" with finishSave.
    QVBoxLayout* rows() const { return _rows; }
    // An amount row over a text of the form; every change redraws.
    OptionEditItem* addAmountRow(const QString& title, QString* text);
    // A row with a value and, while `active`, a chevron; the tap runs
    // `onTap` while active.
    OptionItem* addValueRow(const QString& title, QLabel** value, QLabel** chevron, std::function<void()> onTap);
    void addPreview();
    void finishForm();
    void finishSave();
    // The texts of the page's own rows.
    virtual void refreshOwnRows() {}
    static void showValue(QLabel* value, QLabel* chevron, const QString& text, bool active);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<BaseSavingPlanSubmitState> _state;
    QVBoxLayout* _rows = nullptr;
    ZTTapSurface* _iconTile = nullptr;
    SetIconWidget* _icon = nullptr;
    QLineEdit* _name = nullptr;
    GrowingTextEdit* _remark = nullptr;
    QList<OptionEditItem*> _amountRows;
    OptionItem* _currencyRow = nullptr;
    QLabel* _currencyValue = nullptr;
    QLabel* _currencyChevron = nullptr;
    OptionItem* _startRow = nullptr;
    QLabel* _startValue = nullptr;
    QLabel* _startChevron = nullptr;
    QLabel* _preview = nullptr;
    ProcessButton* _save = nullptr;
};
