#pragma once

#include <QString>

class BalanceSheet;

// The asset list's balance-sheet card: its debt ratio, texts and the switch
// that hides it.
class BalanceSheetEntry {
public:
    // 0 without liabilities (`totalLiability` not below 0); otherwise the
    // liabilities over the assets, or 1 when there are no assets.
    static double debtRatio(double totalLiability, double totalAsset);
    static double debtRatio(const BalanceSheet& sheet);
    // The ratio in per cent with two decimals and "%": 0.355 gives 35.50%.
    static QString ratioText(double ratio);
    // The filled part of the bar: the ratio held between 0 and 1.
    static double barFraction(double ratio);
    // "3 assets | 1 liabilities".
    static QString countText(int assets, int liabilities);
    // The card's colour for the ratio: the colour of its debt level.
    static unsigned int levelColor(double ratio);
    // Hides the card at once (the switch's listeners hear it), stores the
    // user switch "assetrecord" as 0 and tells the server, not waiting for
    // its reply.
    static void hide();
};
