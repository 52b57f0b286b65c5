#pragma once

#include <QtGlobal>

// Which book is current, as far as the records and utilities need to know.
// The book manager installs itself here; until then the local default book
// (id -1) is current.
class CurrentBook {
public:
    virtual ~CurrentBook() = default;

    // The current book's id.
    virtual qint64 currentBookId() const = 0;

    // The installed holder, or one that answers the default book.
    static const CurrentBook& current();
    // Not owned; nullptr restores the default answer.
    static void install(const CurrentBook* book);
};
