#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "book/book_delete_presenter_impl.h"

class ProcessButton;

// Deletes a book the user owns, after the confirmation code: the book's
// name, the warning and the button on the error colour.
class DeleteBookPage : public QWidget {
    Q_OBJECT
public:
    explicit DeleteBookPage(const Book& book, QWidget* parent = nullptr);
    static void start(QWidget* context, const Book& book);

    BookDeletePresenterImpl& presenter() { return _presenter; }
    ProcessButton* deleteButton() const { return _delete; }

    void _showConfirmDialog();
    QCoro::Task<> _startDelete();

private:
    BookDeletePresenterImpl _presenter;
    ProcessButton* _delete = nullptr;
};
