#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "bean/book_config.h"
#include "bean/book_type.h"

// The book editor's state and its save: the type (new books only), the
// display mode with the month start day, and "book/submit" with the name
// and cover the page holds. What the server returns is stored, the current
// book follows it, and the book lists, the home header and the date pages
// are told.
class BookSubmitPresenterImpl {
public:
    static constexpr int kNameMaxLength = 24;

    enum class DisplayMode { Monthly, Annual, All };
    enum class SaveResult { Saved, Busy, EmptyName, NameTooLong, Failed };

    explicit BookSubmitPresenterImpl(std::optional<Book> editBook = std::nullopt);

    bool isNew() const { return !_editBook; }
    const std::optional<Book>& editBook() const { return _editBook; }
    const std::optional<BookType>& chosenType() const { return _chosenType; }
    const std::optional<BookConfig>& rangeConfig() const { return _rangeConfig; }
    // The start day of the range configuration, 1 without one.
    int monthStartDay() const { return _rangeConfig ? _rangeConfig->monthStartDay : 1; }
    // No configuration, no or an empty range, or a month range.
    bool isMonthly() const;
    bool saving() const { return _saving; }

    // The range becomes the type's (none when it has none).
    void chooseType(const BookType& type);
    void chooseMode(DisplayMode mode);
    // "m" + day for days above 1; day 1 clears the range.
    void chooseStartDay(int day);

    // A configuration from a range text: start day 1, then the range's own
    // start day; none for no range.
    static std::optional<BookConfig> configFrom(const std::optional<QString>& range);
    // The text of the toast for a name that cannot be saved, or none. The
    // name is counted trimmed, in UTF-16 code units.
    static std::optional<QString> nameError(const QString& name);
    // "v" of "book/submit": "name", "cover" (null without one), "type" (a
    // chosen type only), "bookid" (editing only), "range" (always; null
    // without one).
    nlohmann::ordered_json buildSubmitValue(const QString& name, const std::optional<QString>& cover) const;

    // Checks the name (toast on a bad one), sends the book and, on success,
    // stores what the server gave and sends the events. A save while one is
    // under way does nothing.
    QCoro::Task<SaveResult> save(QString name, std::optional<QString> cover);
    const std::optional<Book>& savedBook() const { return _savedBook; }

private:
    // The save itself, which runs to its end when the page goes meanwhile:
    // the server's book is stored and announced.
    static QCoro::Task<std::optional<Book>> submitWork(QString userId, nlohmann::ordered_json v,
                                                       std::optional<QString> oldRange, std::optional<QString> newRange);

    std::optional<Book> _editBook;
    std::optional<BookType> _chosenType;
    std::optional<BookConfig> _rangeConfig;
    std::optional<Book> _savedBook;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
