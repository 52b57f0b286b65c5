#pragma once

// Two display settings of the user scope. Each is read once and kept for the
// process; nothing in the program writes them.
class LocalConfigs {
public:
    // The calculator keys of the entry form give haptic feedback.
    static bool isVibrateOn();
    // How category icons are drawn in bill lists: 0 a dot of the bill type,
    // 1 and 2 two rounded backgrounds.
    static int getBillCategoryIconStyle();

    static void resetForTests();

private:
    static int _vibrateFlag;
};
