#pragma once

#include <QWidget>
#include <optional>

#include "bean/asset.h"

class QLabel;

// The value of the credit-limit row: the limit, or the shared card's name
// with its limit below in 12-point text, or "Not set" in the hint colour;
// a right arrow at the end. Taps go to the row.
class SetCreditLimitWidget : public QWidget {
    Q_OBJECT
public:
    explicit SetCreditLimitWidget(QWidget* parent = nullptr);
    void setValue(const std::optional<double>& limit, const std::optional<Asset>& shareLimitAsset);
    QLabel* valueLabel() const { return _value; }
    QLabel* secondLabel() const { return _second; }

private:
    void applyTheme();

    QLabel* _value;
    QLabel* _second;
    QLabel* _arrow;
    bool _notSet = true;
};
