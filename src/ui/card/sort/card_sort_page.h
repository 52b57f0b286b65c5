#pragma once

#include <memory>

#include "card/card_sort_presenter_impl.h"
#include "ui/widget/sort_page_base.h"

class CardListModel;

// Puts the cards in an order of the user's own: drag a card by its handle
// (or Ctrl+Up and Ctrl+Down), then "Save" sends the order to the server
// and, once it took it, stores it and closes the page; a refused order
// stays on the page to try again.
class CardSortPage : public SortPageBase {
    Q_OBJECT
public:
    explicit CardSortPage(bool dialogMode = false, QWidget* parent = nullptr);
    ~CardSortPage() override;

    // A dialog with a close button on desktop widths, else a page.
    static void open(QWidget* context);

    CardSortPresenterImpl& presenter() { return *_presenter; }
    CardListModel* model() const { return _model; }
    void _loadList();
    QSize sizeHint() const override { return QSize(480, 600); }

protected:
    QString title() const override;
    bool orderChanged() const override { return _presenter->changed(); }
    bool orderSaving() const override { return _presenter->saving(); }
    void moveRow(int from, int to) override { _presenter->move(from, to); }
    QCoro::Task<bool> saveOrder() override { return _presenter->save(); }

private:
    std::unique_ptr<CardSortPresenterImpl> _presenter;
    CardListModel* _model = nullptr;
};
