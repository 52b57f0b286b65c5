#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/home_activity.h"

// The banner the server may push onto the home page. Its answer is kept on
// the device and asked for again at most every six hours per user. A banner
// the person followed or closed never comes back on this device, and after
// one dismissal no banner at all is shown (or fetched) for the rest of the
// process.
class HomeActivityProvider : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshMs = 21600000;  // 6 hours
    static const QString kCacheKey;                 // "home_activity", device-wide
    static const QString kRefreshKey;               // "home_activity_refresh", per user

    static HomeActivityProvider& instance();

    // One run of the provider: the banner to show, or none.
    QCoro::Task<std::optional<HomeActivity>> load();

    // The dismissal of a banner: its mark is stored, the process flag set,
    // and changed() asks the views to run the provider again.
    void onClose(const HomeActivity& activity);

    // The process flag: a banner was dismissed in this process.
    bool homeActivityClosed() const { return _closed; }

    // Forgets the process flag.
    static void resetForTests();

Q_SIGNALS:
    void changed();

private:
    HomeActivityProvider() = default;
    // The cached banner, or none (missing, empty or unreadable cache).
    static std::optional<HomeActivity> readCache();

    bool _closed = false;
};

// Whether a banner link may be opened: internal "ztgoto" links and web
// addresses only.
bool isAllowedBannerLink(const QString& link);
