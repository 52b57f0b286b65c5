#pragma once

#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "book/book_clear_presenter_impl.h"

class OptionItem;
class ProcessButton;
class QLabel;

// Clears the bills of one book in a range of days, after the confirmation
// code: the book (owned books only; no row while logged out, when the local
// default book is cleared), the first and the last day, and the start
// button on the error colour.
class ClearBookPage : public QWidget {
    Q_OBJECT
public:
    explicit ClearBookPage(const std::optional<Book>& book = std::nullopt, QWidget* parent = nullptr);
    static void start(QWidget* context, const std::optional<Book>& book = std::nullopt);

    BookClearPresenterImpl& presenter() { return _presenter; }
    OptionItem* bookRow() const { return _bookRow; }
    OptionItem* startRow() const { return _startRow; }
    OptionItem* endRow() const { return _endRow; }
    QLabel* bookValue() const { return _bookValue; }
    QLabel* startValue() const { return _startValue; }
    QLabel* endValue() const { return _endValue; }
    ProcessButton* startButton() const { return _start; }

    static QString _buildDateText(const std::optional<QDate>& date);
    void _chooseBook();
    void _showDatePicker(bool start);
    void _showConfirmDialog();
    QCoro::Task<> _startClear();

private:
    void refresh();

    BookClearPresenterImpl _presenter;
    OptionItem* _bookRow = nullptr;
    OptionItem* _startRow = nullptr;
    OptionItem* _endRow = nullptr;
    QLabel* _bookValue = nullptr;
    QLabel* _startValue = nullptr;
    QLabel* _endValue = nullptr;
    ProcessButton* _start = nullptr;
};
