#pragma once

#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "bean/category.h"
#include "category/category_delete_messages.h"
#include "category/manage_presenter.h"

class QLabel;
class QVBoxLayout;
class ProcessButton;

// Deletes a category that still holds bills: tells how many, lets the user
// choose the category (also of another book) that takes them over, says
// what will happen, and deletes after the confirmation code.
class CategoryDeleteCheckPage : public QWidget {
    Q_OBJECT
public:
    CategoryDeleteCheckPage(Category category, DeleteCategoryCheckResult result, QWidget* parent = nullptr);
    ~CategoryDeleteCheckPage() override;

    static void start(QWidget* context, const Category& category, const DeleteCategoryCheckResult& result);

    // The pick of the replacement sheet: the category and the book it was
    // chosen in.
    void _onChosen(const Category& category, const std::optional<Book>& book);
    void _chooseNewCategory();
    void _beforeDelete();
    QCoro::Task<bool> _doDelete();

    CategoryDeleteMessages::Inputs messageInputs() const;
    bool replacementInOtherBook() const;
    QLabel* linesLabel() const { return _lines; }
    QLabel* replacementLabel() const { return _replacementName; }
    ProcessButton* deleteButton() const { return _deleteButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();

    Category _category;
    DeleteCategoryCheckResult _result;
    std::optional<Category> _newCategory;
    std::optional<Book> _newBook;
    ManagePresenter _presenter;
    QLabel* _replacementName = nullptr;
    QLabel* _replacementBook = nullptr;
    QLabel* _arrow = nullptr;
    QLabel* _lines = nullptr;
    ProcessButton* _deleteButton = nullptr;
    QWidget* _buttonBox = nullptr;
    bool _deleting = false;
};
