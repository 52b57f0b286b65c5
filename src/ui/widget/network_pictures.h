#pragma once

#include <QCache>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The pictures that the controls show from web addresses: downloaded
// through the image cache, decoded off the UI thread at the size they are
// drawn (cover fit), optionally filled with one colour, and kept in memory.
// One load per address and size, however many views wait for it. UI
// thread only.
class NetworkPictures {
public:
    enum class State { Loading, Ready, Failed };

    static NetworkPictures& instance();
    // Drops the instance (tests).
    static void resetForTests();

    // The picture of the address at `size` device pixels, filled with
    // `tint` when given; a null pixmap while it loads or when it cannot be
    // had. While it loads, `onLoaded` runs once it came or failed.
    QPixmap picture(const QString& url, const QSize& size, const std::optional<QColor>& tint,
                    std::function<void()> onLoaded, State* state = nullptr);

private:
    NetworkPictures() = default;
    void finish(const QString& key, const QPixmap& picture);

    QCache<QString, QPixmap> _pictures{24 * 1024 * 1024};  // cost: bytes
    QHash<QString, QList<std::function<void()>>> _waiting;
    // Addresses that gave no picture; asked again after a new start.
    QSet<QString> _failed;
    // Loads under way hold a weak reference: a dropped instance is not resumed into.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
