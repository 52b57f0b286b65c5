/*
 * Answers which book is current through one process-wide pointer: install sets it, and current
 * falls back to a built-in default while it is null.
 */
#include "utils/current_book.h"

#include "bean/book.h"

namespace {

class DefaultBook final : public CurrentBook {
public:
    qint64 currentBookId() const override { return Book::kDefaultBookId; }
};

// Returns a reference, so that install can assign through it.
const CurrentBook*& installedCurrentBook() {
    static const CurrentBook* book = nullptr;
    return book;
}

}  // namespace

const CurrentBook& CurrentBook::current() {
    static const DefaultBook defaultBook;
    const CurrentBook* book = installedCurrentBook();
    return book ? *book : defaultBook;
}

void CurrentBook::install(const CurrentBook* book) { installedCurrentBook() = book; }
