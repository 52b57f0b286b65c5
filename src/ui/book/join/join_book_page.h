#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "book/book_join_presenter_impl.h"

class OptionEditItem;
class ProcessButton;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// Joins another user's book: the invitation code is typed and looked up,
// the found book shows as its card, and "Join this account book" adds the
// user to it. The page then closes; the current book stays.
class JoinBookPage : public QWidget {
    Q_OBJECT
public:
    explicit JoinBookPage(QWidget* parent = nullptr);
    static void start(QWidget* context);

    BookJoinPresenterImpl& presenter() { return _presenter; }
    QLineEdit* codeField() const;
    ProcessButton* confirmButton() const { return _confirm; }
    ProcessButton* joinButton() const { return _join; }
    QPushButton* guideButton() const { return _guideButton; }
    QWidget* bookCard() const { return _card; }
    bool showsBook() const;

    QCoro::Task<> _startGetBookInfo();
    QCoro::Task<> _startJoin();
    void _showInviteCodeGuideSheet();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    BookJoinPresenterImpl _presenter;
    QStackedWidget* _stack = nullptr;
    OptionEditItem* _codeRow = nullptr;
    ProcessButton* _confirm = nullptr;
    QPushButton* _guideButton = nullptr;
    QWidget* _card = nullptr;
    ProcessButton* _join = nullptr;
};
