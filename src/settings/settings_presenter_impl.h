#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

#include "basics/change_notifier.h"

class HomeSwitchProvider;

// One row of the settings list as the view draws it.
struct SettingsRow {
    enum class Kind {
        CrossPlatform,  // the cross-platform card
        Switch,         // a switch with the row's title
        Page,           // a chevron, after `value` when it is not empty
        BaseCurrency,   // the base-currency row of currency management
        Info,           // a text without chevron nor tap
    };
    QString id;
    int group = 0;
    Kind kind = Kind::Page;
    QString title;
    QString subTitle;
    QString icon;  // the name under "assets/settings/", without ".svg"
    bool on = false;
    QString value;
    QString spokenLabel;  // what a screen reader says for the row; empty: its texts
};

// The settings list: which rows show for the login and the switches, the
// toggles of the switches, the management pages the rows open and the
// display choices (theme, language, amount colours). UI thread only.
class SettingsPresenterImpl {
public:
    // Row ids that are not switch keys.
    static const QString kRowCrossPlatform;  // "cross_platform"
    static const QString kRowTheme;          // "theme"
    static const QString kRowCurrency;       // "currency"
    static const QString kRowBaseCurrency;   // "base_currency"
    static const QString kRowCategory;       // "category"
    static const QString kRowTagManage;      // "tag_manage"
    static const QString kRowImport;         // "import"
    static const QString kRowExport;         // "export"
    static const QString kRowClearBook;      // "clear_book"
    static const QString kRowQuickOpen;      // "isQuickOpen"
    static const QString kRowExpandSubList;  // "expandsublist"
    static const QString kRowBudgetEntry;    // "budget_entry"
    static const QString kRowWeeklyEntry;    // "weekly_entry"
    static const QString kRowSecurity;       // "security"
    static const QString kRowMoneyColor;     // "moneycolor"
    static const QString kRowGuide;          // "guide"
    static const QString kRowVersion;        // "version"
    static const QString kRowBeian;          // "beian"
    static const QString kRowLab;            // "lab"
    static const QString kRowLanguage;       // "language"

    // The page's own values, read as the page opens (after its short wait):
    // bill time, images, bill mark, coupon, expand subcategories, quick open
    // and the app-lock type.
    void load();
    bool loaded() const { return _loaded; }
    // The version text ("version-build"); none until given.
    void loadVersion();
    const std::optional<QString>& version() const { return _version; }

    // The rows in their order, for the login state and values now.
    QList<SettingsRow> rows() const;
    std::optional<SettingsRow> row(const QString& id) const;

    // Flips the switch of the row. False (nothing changes) when it needs a
    // login and nobody is logged in; the login toast is shown then.
    bool toggle(const QString& id);

    // What a row that opens a page does: refused by a login check (its toast
    // shown), a right-hand pane index on the desktop layout, or a push.
    struct OpenTarget {
        bool allowed = true;
        std::optional<QString> paneIndex;
    };
    OpenTarget openTarget(const QString& id, bool isPC) const;
    // The right-hand pane index of a row ("currency", "category", "import",
    // "export", "clear_book", "lab", "cross_platform"); none for the rest.
    static std::optional<QString> paneIndexOf(const QString& id);

    // The one way a server-kept switch changes: stored at once as the user
    // config "confu_" + key, the event (when given) posted with the value,
    // and, when logged in, sent to "user/updateconfig" without waiting.
    static void _onUpdateSwitch(const QString& key, const std::optional<QString>& event, bool value);

    // The amount colours: true for "Red & Green".
    static void _onSwitchColor(bool redSpend);
    static QString moneyColorName();
    // The display name of the current theme.
    static QString getThemeName();
    // Applies a theme id (none: follow the system).
    static void setTheme(const std::optional<QString>& id);
    // Applies a locale of the four offered; English has no country code.
    static void _setLanguage(const QString& languageCode, const QString& countryCode = QString());
    // The locales offered, as (label, language, country).
    struct LocaleOption {
        QString label;
        QString language;
        QString country;
    };
    static QList<LocaleOption> localeOptions();
    // "logic=WxH pixel=WxH", each value truncated to an integer.
    static QString getDeviceInfo(const QSizeF& logical, double devicePixelRatio);
    // The web address of the user guide.
    static QString userGuideUrl();

private:
    bool _billTime = false;
    bool _billImage = true;
    bool _billFlag = true;
    bool _coupon = true;
    bool _expandSubList = true;
    bool _quickOpen = false;
    bool _loaded = false;
    std::optional<QString> _version;
};

// The index text of the page the desktop settings layout shows in its
// right-hand pane, or none. The layout starts it again from none each time
// it opens and when it closes.
class SettingPageIndexProvider final : public ChangeNotifier {
public:
    const std::optional<QString>& value() const { return _value; }
    // Tells the listeners when the index changes.
    void set(const std::optional<QString>& index);
    void resetForTests() { _value.reset(); }

private:
    std::optional<QString> _value;
};

SettingPageIndexProvider& settingPageIndexProvider();
// Credit-card grace periods ("graceperiod", on by default).
HomeSwitchProvider& gracePeriodSwitchProvider();
// Multi-currency of the logged-in user ("mcurrency", off by default).
HomeSwitchProvider& multiCurrencyProvider();
