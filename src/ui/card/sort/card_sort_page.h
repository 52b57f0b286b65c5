#pragma once

#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "card/card_sort_presenter_impl.h"

class CardListModel;
class QVBoxLayout;
class ReorderableListView;

// Puts the cards in an order of the user's own: drag a card by its handle
// (or Ctrl+Up and Ctrl+Down), then "Save" sends the order to the server
// and, once it took it, stores it and closes the page; a refused order
// stays on the page to try again.
class CardSortPage : public QWidget {
    Q_OBJECT
public:
    explicit CardSortPage(bool dialogMode = false, QWidget* parent = nullptr);
    ~CardSortPage() override;

    // A dialog with a close button on desktop widths, else a page.
    static void open(QWidget* context);

    CardSortPresenterImpl& presenter() { return *_presenter; }
    ReorderableListView* list() const { return _list; }
    CardListModel* model() const { return _model; }
    // The app bar's action: "none", "saving" or "save".
    QString actionState() const;
    QCoro::Task<> save();
    void _loadList();
    QSize sizeHint() const override { return QSize(480, 600); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildAppBar();

    bool _dialogMode;
    std::unique_ptr<CardSortPresenterImpl> _presenter;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    ReorderableListView* _list = nullptr;
    CardListModel* _model = nullptr;
};
