/*
 * Keeps the set of chosen book ids behind a picker; the constructor fills it first, then tap and
 * selectAll change it.
 */
#include "book/choose_book_selection.h"

ChooseBookSelection::ChooseBookSelection(bool singleChoice, qint64 selectedId,
                                         const std::optional<QSet<qint64>>& preselected)
    : _single(singleChoice) {
    if (preselected && !preselected->isEmpty()) _chosen = *preselected;
    if (_chosen.isEmpty() && selectedId >= Book::kDefaultBookId) _chosen.insert(selectedId);
}

void ChooseBookSelection::tap(qint64 bookId) {
    // remove() tells whether the id was there, so a second tap can leave even a single choice with
    // nothing chosen.
    if (_chosen.remove(bookId)) return;
    if (_single) _chosen.clear();
    _chosen.insert(bookId);
}

QList<Book> ChooseBookSelection::selectAll(const QList<Book>& rows) {
    if (_chosen.size() == rows.size()) {
        _chosen.clear();
        return {};
    }
    _chosen.clear();
    for (const Book& book : rows) _chosen.insert(book.bookId);
    return rows;
}
