#pragma once

#include <QList>
#include <QListView>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>

#include "bean/book.h"
#include "book/book_list_presenter_impl.h"
#include "book/choose_book_selection.h"
#include "ui/widget/abs_list_sheet.h"

class BookListModel;
class ChooseBookState;
class OverlayRoute;

// The book picker's inputs. Every tapped book goes to the callback; the
// caller closes the sheet there (single choice) or in its own header
// action (multiple choice).
struct ChooseBookSheet {
    std::function<void(const Book&)> callback;
    QString title;
    int listType = book_list::kShown;
    bool singleChoice = true;
    qint64 selectedId = -2;  // -1 the default book, below -1 none
    std::optional<QSet<qint64>> preselectedIds;  // replace the selected id when not empty
    // Replace the "Manage" action; the state is the open sheet's.
    std::function<QList<ActionItem>(ChooseBookState* state)> headerActions;

    // Opens the sheet (a dialog on desktop widths, else a bottom sheet).
    static OverlayRoute* show(QWidget* context, ChooseBookSheet sheet);
};

// One row of the picker, painted: the cover thumbnail (54 by 36, corners
// of 6; grey for a plain cover), the name with the label row under it, a
// radio mark (single choice) or check box (multiple choice) at the end,
// and a divider along the bottom.
class BookItemForChooseWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    BookItemForChooseWidget(const ChooseBookSelection* selection, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ChooseBookSelection* _selection;
};

// The picker's state: the books of its list kind from the local table at
// once, from the server when they are stale (while a user is logged in),
// and the chosen ids.
class ChooseBookState : public AbsListSheetState<Book> {
    Q_OBJECT
public:
    explicit ChooseBookState(ChooseBookSheet sheet, QWidget* parent = nullptr);

    const ChooseBookSelection& selection() const { return _selection; }
    QListView* listView() const { return _list; }
    // Chooses every book, or none when all were; the chosen books.
    QList<Book> selectAll();
    // A tap on the row's book (the sheet's tap handler).
    void tapRow(int row);

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const Book& item, int index) override;
    QList<ActionItem> buildActions() override;
    QWidget* buildListWidget() override;
    void updateListWidget() override;

private:
    ChooseBookSheet _sheet;
    BookListPresenterImpl _presenter;
    ChooseBookSelection _selection;
    QListView* _list = nullptr;
    BookListModel* _model = nullptr;
};
