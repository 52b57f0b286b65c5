#pragma once

class QWidget;

// The tips sheet shown instead of the currency list while multi-currency is
// off: why every account is in the base currency, with "Enable
// Multi-Currency" (opens the settings page) and "Cancel".
void showMultiCurrencyGuide(QWidget* context);
