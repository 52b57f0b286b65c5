#pragma once

#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

// The covers offered for a book: the local copy (one JSON array text under
// "book_covers" in "key_value"), asked again from the server
// ("settings/headimages") when it is empty or older than a day.
class BookCoverListSource {
public:
    static inline const QString kStoreKey = QStringLiteral("book_covers");
    static inline const QString kRefreshKey = QStringLiteral("book_cover_refreshv2");
    static constexpr qint64 kLifetimeMs = 86400000;

    // The stored addresses; empty without a row (or with one that is not a
    // list of texts).
    static QStringList loadFromDB();
    static bool needRefresh(const std::optional<QStringList>& local);
    // The server's list, stored whole and recorded; none after a failure.
    static QCoro::Task<std::optional<QStringList>> loadFromAPI();
};
