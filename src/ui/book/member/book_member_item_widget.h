#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "bean/book.h"
#include "bean/book_member.h"

class QLabel;
class QPushButton;

// The round picture of a member: grey behind the avatar, decoded at the
// circle's size in device pixels; the initial of the name while there is
// no picture.
class BookMemberAvatar : public QWidget {
    Q_OBJECT
public:
    BookMemberAvatar(const BookMember& member, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {_size, _size}; }
    void setChosen(bool chosen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BookMember _member;
    int _size;
    bool _chosen = false;
};

// A member row of a shared book: the 48-pixel avatar, the name in bold
// with the "Creator" label under it for the owner, and the Remove or Quit
// button that the logged-in user's rights give (none otherwise); the
// button's tap passes the member's user id to the action.
class BookMemberItemWidget : public QWidget {
    Q_OBJECT
public:
    BookMemberItemWidget(const Book& book, const BookMember& member, std::function<void(const QString& userId)> onAction,
                         QWidget* parent = nullptr);

    // "Remove", "Quit" or none for the member with this user id.
    std::optional<QString> _getQuitButton(const QString& memberUserId) const;
    QPushButton* actionButton() const { return _button; }
    bool showsOwnerLabel() const { return _ownerLabel != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Book _book;
    BookMember _member;
    QPushButton* _button = nullptr;
    QWidget* _ownerLabel = nullptr;
};

// A member to pick in a filter: the 64-pixel avatar (darkened with a white
// check while chosen) over the name, small and bold; a tap calls back.
class BookMemberForChoose : public QWidget {
    Q_OBJECT
public:
    BookMemberForChoose(const BookMember& member, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _onTap;
};
