#pragma once

#include <QHash>
#include <functional>

#include "search/more_filter_choice.h"
#include "ui/search/base_filter_panel.h"

class FilterDatePeriodButton;
class InputClearButton;
class QLabel;
class QLineEdit;
class QPushButton;
class SelectTagsListTile;
class ZTTapSurface;

// The more-filters panel's inputs: where Confirm hands the eight values.
struct MoreFilterPanel : BaseFilterPanel {
    std::function<void(const MoreFilterValues&)> callback;
};

// The more-filters panel: assets (logged in with assets on), tags (tags
// on), an amount range, one bill type, images, source and the two
// switches, then Reset and Confirm. Its choices are a working set that
// only Confirm hands over; Reset keeps the assets and tags.
class MoreFilterState : public BaseFilterPanelState {
    Q_OBJECT
public:
    explicit MoreFilterState(MoreFilterPanel panel, QWidget* parent = nullptr);

    const MoreFilterChoice& choice() const { return _choice; }
    QLineEdit* minField() const { return _min; }
    QLineEdit* maxField() const { return _max; }
    InputClearButton* moneyClear() const { return _clear; }
    QWidget* assetsRow() const { return _assetsRow; }
    QWidget* tagsRow() const { return _tagsRow; }
    QLabel* assetsName() const { return _assetsName; }
    // Chips by kind ("type", "image", "source") and value.
    FilterDatePeriodButton* chip(const QString& kind, int value) const { return _chips.value(kind + QString::number(value)); }
    FilterDatePeriodButton* withoutAssetsChip() const { return _withoutAssets; }
    FilterDatePeriodButton* includeSubChip() const { return _includeSub; }
    QPushButton* resetButton() const { return _reset; }
    QPushButton* confirmButton() const { return _confirm; }

    void _onConfirm();
    void _onReset();
    void _chooseAsset();
    // Shows the working set again (and which rows apply to the user now).
    void refresh();

protected:
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    void _onCallback();
    QWidget* _inputMoneyRange();
    QWidget* _typeChips();
    QWidget* _chipRow(const QString& kind, const QList<int>& values, const std::function<QString(int)>& label);
    QLineEdit* _moneyField(const QString& hint);
    void _setFieldText(QLineEdit* field, const QString& text);

    MoreFilterPanel _input;
    MoreFilterChoice _choice;
    QHash<QString, FilterDatePeriodButton*> _chips;
    ZTTapSurface* _assetsRow = nullptr;
    QWidget* _assetsDivider = nullptr;
    QLabel* _assetsName = nullptr;
    QWidget* _tagsRow = nullptr;
    QWidget* _tagsDivider = nullptr;
    SelectTagsListTile* _tags = nullptr;
    QLineEdit* _min = nullptr;
    QLineEdit* _max = nullptr;
    InputClearButton* _clear = nullptr;
    FilterDatePeriodButton* _withoutAssets = nullptr;
    FilterDatePeriodButton* _includeSub = nullptr;
    QPushButton* _reset = nullptr;
    QPushButton* _confirm = nullptr;
};
