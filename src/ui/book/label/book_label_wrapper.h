#pragma once

#include <QFont>
#include <QRect>

#include "bean/book.h"
#include "ui/widget/base_list_label_widget.h"

class QPainter;
class QWidget;

// "Initial Book" on the local default book.
class BookLabelInitial : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit BookLabelInitial(QWidget* parent = nullptr);
};

// "Shared" on a book of more than one member.
class BookLabelShared : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit BookLabelShared(QWidget* parent = nullptr);
};

// "Hidden" on a hidden book.
class BookLabelHidden : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit BookLabelHidden(QWidget* parent = nullptr);
};

// "Creator", solid, on the owner's member row.
class BookOwnerHidden : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit BookOwnerHidden(QWidget* parent = nullptr);
};

// The row of labels under a book's name: Initial, Shared and Hidden as they
// apply, then the member count ("3 Members") of a shared book.
class BookLabelWrapper {
public:
    // The row as widgets; none when it would be empty.
    static QWidget* newLayout(QWidget* context, const Book& book);
    // The same row painted from the top left of `rect` (delegates); the
    // height used, 0 for no row.
    static int paintRow(QPainter* painter, const QRect& rect, const Book& book, const QFont& base);
    // The row's height, 0 for no row.
    static int rowHeight(const Book& book, const QFont& base);
};
