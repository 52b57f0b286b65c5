#pragma once

#include <QList>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book_type.h"

// The types offered for a new book: the local copy in "book_type", asked
// again from the server ("book/typeList") when it is empty or older than two
// hours. Types the server stops listing stay in the table.
class BookTypeListSource {
public:
    static inline const QString kRefreshKey = QStringLiteral("book_type_refresh");
    static constexpr qint64 kLifetimeMs = 7200000;

    // Every stored type, in ascending order of type.
    static QList<BookType> loadFromDB();
    static bool needRefresh(const std::optional<QList<BookType>>& local);
    // The server's types, stored and recorded; none after a failure (the
    // record stays, so the next opening asks again).
    static QCoro::Task<std::optional<QList<BookType>>> loadFromAPI();
};
