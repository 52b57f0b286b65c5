#pragma once

#include <QString>
#include <functional>
#include <optional>

// The location mark: where the user is, as far as the servers go. The mark
// "xp" (overseas) selects the overseas API host set; no mark selects the
// mainland set. It is also sent with upload-token requests. Kept in the
// system preference "client_location_mark", read once and then held.
class ImageHostConfig {
public:
    // Records a location switch in the user log. It is called while the old
    // mark is still in force, with the new mark (none when it is removed),
    // and gives what saves the entry once the switch is done. The user log
    // installs it; without one nothing is logged.
    using SwitchLocationLog = std::function<std::function<void()>(const std::optional<QString>& newMark)>;

    // The mark, empty when none.
    static QString getLocationConfig();
    static bool isOverseas();
    // Switches the mark ("xp" when overseas, removed otherwise), then drops
    // the shared HTTP client so the next request goes to the other set.
    // Gives whether the change reached the store's file.
    static bool updateLocation(bool overseas);
    // The user's own choice of location: switches the mark as updateLocation
    // does and remembers that it was chosen ("client_location_chosen"), so
    // that the guess from the device's region no longer overrides it.
    static bool chooseLocation(bool overseas);
    // Whether the user has chosen a location on this device.
    static bool locationChosen();
    // Whether the platform locale is outside the Chinese mainland.
    static bool maybeOverseas();
    // The catalog name of the current location.
    static QString getLocationName();

    static void setSwitchLocationLog(SwitchLocationLog log);

    // Forgets the held mark and the installed log.
    static void resetForTests();
};
