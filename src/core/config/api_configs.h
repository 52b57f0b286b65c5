#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Application-wide values the server sends with the client configuration
// (guide pages, image host, filing number text) and the crash-report switch,
// kept in the system scope of the preference store under "apiconfa_" + key.
// Defaults of the addresses come from ClientSettings.
class ApiConfigs {
public:
    using Json = nlohmann::ordered_json;

    // Stores every entry; an entry of a kind that cannot be stored is skipped
    // and logged.
    static void saveConfigs(const Json& map);
    // Null removes the value; a map is stored as its JSON text, integers,
    // texts and booleans (1/0) as such. False for any other kind (nothing
    // stored) and when the write failed.
    static bool save(const QString& key, const Json& value);
    static void updateCrashKit(bool enabled);

    // A stored text, or the default when there is none or the stored value
    // is not a text.
    static std::optional<QString> getString(const QString& key, const std::optional<QString>& def = std::nullopt);
    // Whether crash reports are sent (on unless switched off).
    static bool getBool();

    static QString getShareBookGuideUrl();
    static QString getRepeatTaskGuideUrl();
    static QString getInstallmentGuideUrl();
    // Base address of public cover images.
    static QString getCoverImageHost();
    // The ICP filing number text; none unless the server sent one.
    static std::optional<QString> getAppBeiAn();
    // The link to the maker's profile on a social network.
    static QString getXHSEntry();

private:
    static QString _getRealKey(const QString& key);
};
