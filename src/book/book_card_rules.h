#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "bean/book.h"

// One label of a book's label row: the text, its colour, and whether it is
// drawn solid (white text on the colour) or tinted (the text in the colour
// on the colour at low opacity).
struct BookLabelLook {
    QString text;
    QColor color;
    bool solid = false;
    bool operator==(const BookLabelLook&) const = default;
};

// What the book cards, label rows and member rows show, without widgets.
namespace book_card_rules {

inline const QColor kInitialLabelColor{0x12, 0xAA, 0x9C};        // 0xFF12AA9C
inline const QColor kSharedLabelColor{0x37, 0x92, 0xFA};         // 0xFF3792FA
inline const QColor kHiddenLabelColor{0x88, 0x4A, 0x39};         // 0xFF884A39
inline const QColor kOwnerLabelColor{0x32, 0x6B, 0xEB};          // 0xFF326BEB
// Behind plain covers and pictures that have not arrived.
inline const QColor kPlainThumbColor{0xE0, 0xE0, 0xE0};          // 0xFFE0E0E0

// The labels under a book's name, in order: "Initial Book" for the default
// book, "Shared" for a book with more than one member, "Hidden" for a
// hidden book.
QList<BookLabelLook> labelsOf(const Book& book);
// "3 Members" for a book of two or more members; none otherwise.
std::optional<QString> memberCountText(const Book& book);
// Whether a label row shows at all.
bool hasLabelRow(const Book& book);

// The "Creator" label of a book's owner.
BookLabelLook ownerLabel();

// The text of a member row's button for the logged-in user: "Remove" on
// another member's row of an own book, "Quit" on the own row of someone
// else's book, none otherwise.
std::optional<QString> quitButtonText(const QString& ownerId, const QString& memberUserId);

// The guards of a tap on a book card: unless `freeChoice`, a hidden book
// toasts "Cannot select hidden ledgers" and the current book does nothing.
// True when the tap goes on to the card's callback.
bool passCardTap(const Book& book, bool freeChoice);

}  // namespace book_card_rules
