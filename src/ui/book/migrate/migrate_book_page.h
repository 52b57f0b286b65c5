#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "book/book_migrate_presenter_impl.h"

class OptionItem;
class ProcessButton;
class QLabel;

// Moves every bill of a source book into a target book, after the
// confirmation code: the two chooser rows, the four warnings and the start
// button on the error colour. A success says that the bills come back with
// the next sync and closes the page.
class MigrateBookPage : public QWidget {
    Q_OBJECT
public:
    explicit MigrateBookPage(const Book& book, QWidget* parent = nullptr);
    static void start(QWidget* context, const Book& book);

    BookMigratePresenterImpl& presenter() { return _presenter; }
    OptionItem* sourceRow() const { return _sourceRow; }
    OptionItem* targetRow() const { return _targetRow; }
    QLabel* sourceValue() const { return _sourceValue; }
    QLabel* targetValue() const { return _targetValue; }
    ProcessButton* startButton() const { return _start; }

    void _chooseBook(bool source);
    void _showConfirmDialog();
    QCoro::Task<> _startMigrate();
    QCoro::Task<> showSuccessDialog();
    // Shows the presenter's choices and busy state.
    void refresh();

private:

    BookMigratePresenterImpl _presenter;
    OptionItem* _sourceRow = nullptr;
    OptionItem* _targetRow = nullptr;
    QLabel* _sourceValue = nullptr;
    QLabel* _targetValue = nullptr;
    ProcessButton* _start = nullptr;
};
