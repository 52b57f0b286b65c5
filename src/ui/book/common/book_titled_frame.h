#pragma once

#include <QString>
#include <functional>

class ProcessButton;
class QLabel;
class QVBoxLayout;
class QWidget;

// The frame the destructive book pages (migrate, clear, delete) share.
namespace book_pages {

// The app bar with the centred title over a column with 12 pixels at the
// sides and below and `top` above it; the page's rows go into the returned
// column, which ends with a stretch added by the caller. Escape closes the
// page.
QVBoxLayout* buildTitledFrame(QWidget* page, const QString& title, int top = 12);
// The trailing part of a chooser row: the chosen value (plain text, in the
// secondary colour unless the caller colours it) and a right chevron;
// `value` is set to the label.
QWidget* valueWithArrow(QLabel*& value, bool secondaryColour = true);
// The page's start button on the error colour.
ProcessButton* dangerButton(const QString& text, std::function<void()> onTap, QWidget* parent);
// A warning paragraph in the small text style of the given colour role.
QLabel* warningText(const QString& text, bool hintColour, QWidget* parent);
// Escape anywhere on the page closes it.
void closeOnEscape(QWidget* page);
// Opens a book page from `context`: pushed as a page, or, when the context
// sits in a sheet or dialog (the book list and detail on wide windows), as
// a dialog above it, where a pushed page would open out of sight below.
void openPage(QWidget* context, QWidget* page);
// Closes the page: its dialog route, or the page itself.
void closePage(QWidget* page);

}  // namespace book_pages
