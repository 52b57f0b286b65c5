#pragma once

#include <QList>
#include <QSet>
#include <QtGlobal>
#include <optional>

#include "bean/book.h"

// The chosen books of a book picker: single choice (at most one, a radio
// mark) or multiple choice (check boxes). A selected id of -1 or more
// chooses that book (-1 is the local default book); below -1 chooses none.
// Preselected ids, when there are any, replace the selected id.
class ChooseBookSelection {
public:
    ChooseBookSelection(bool singleChoice, qint64 selectedId, const std::optional<QSet<qint64>>& preselected = std::nullopt);

    bool singleChoice() const { return _single; }
    bool isChosen(qint64 bookId) const { return _chosen.contains(bookId); }
    const QSet<qint64>& chosenIds() const { return _chosen; }

    // A tap on a book: un-chooses a chosen book; otherwise chooses it (in
    // single choice in place of the chosen one).
    void tap(qint64 bookId);
    // Chooses every book of the rows, or none when all were chosen; the
    // books chosen afterwards.
    QList<Book> selectAll(const QList<Book>& rows);

private:
    bool _single;
    QSet<qint64> _chosen;
};
