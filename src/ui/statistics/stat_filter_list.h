#pragma once

#include <QList>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "bean/book_member.h"
#include "book/book_list_presenter_impl.h"
#include "stat/stat_filter_selection.h"

class BookGridView;
class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZTChip;

// The time section of the statistics filters: the six preset chips and the
// custom start and end dates (with their Confirm chip in the side panel).
// It shows the panel's own period only: a period chosen elsewhere moves its
// chips when it is built anew.
class StatFilterTimePanel : public QWidget {
    Q_OBJECT
public:
    StatFilterTimePanel(std::shared_ptr<StatFilterSelection> selection, const std::optional<DateFilter>& start,
                        QWidget* parent = nullptr);
    ~StatFilterTimePanel() override;

    ZTChip* chip(StatFilterSelection::TimeChip which) const { return _chips[int(which)]; }
    bool chipMarked(StatFilterSelection::TimeChip which) const;
    ZTChip* startChip() const { return _startChip; }
    ZTChip* endChip() const { return _endChip; }
    ZTChip* confirmChip() const { return _confirmChip; }
    // The date picker's Confirm.
    void checkCustomFilter(const QDateTime& date, bool isStart);

private:
    void _rebuild();
    void _pick(bool isStart);

    std::shared_ptr<StatFilterSelection> _selection;
    ZTChip* _chips[StatFilterSelection::kTimeChipCount] = {};
    ZTChip* _startChip;
    ZTChip* _endChip;
    ZTChip* _confirmChip;
    int _panelListener = 0;
};

// The members of the chosen books, to pick: a header and a grid of five
// avatars a row. Shown only while someone is logged in.
class BookMemberFilterList : public QWidget {
    Q_OBJECT
public:
    explicit BookMemberFilterList(std::shared_ptr<StatFilterSelection> selection, QWidget* parent = nullptr);
    ~BookMemberFilterList() override;

    const QList<BookMember>& members() const { return _members; }
    void _onChooseUser(const BookMember& member);

private:
    void _onSelectBookChanged();
    void _rebuildGrid();

    std::shared_ptr<StatFilterSelection> _selection;
    QList<BookMember> _members;
    QWidget* _grid;
    QGridLayout* _gridLayout;
    int _bookListener = 0;
    int _memberListener = 0;
    int _pageMemberListener = 0;
};

// The user's books, to pick: a header tile that folds the grid, and in the
// side panel a Confirm chip once the choice changed. The last chosen book
// cannot be taken out.
class StatFilterBookList : public QWidget, public BookListView {
    Q_OBJECT
public:
    explicit StatFilterBookList(std::shared_ptr<StatFilterSelection> selection, QWidget* parent = nullptr);
    ~StatFilterBookList() override;

    void onGetList(const std::optional<QList<Book>>& list, bool finished) override;
    const QList<Book>& books() const { return _books; }
    bool expanded() const { return _expanded; }
    void _toggleBookList();
    BookGridView* grid() const { return _grid; }
    ZTChip* confirmChip() const { return _confirm; }
    QWidget* headerTile() const { return _header; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _load();
    void _rebuild();
    void _placeGrid();

    std::shared_ptr<StatFilterSelection> _selection;
    std::unique_ptr<BookListPresenterImpl> _presenter;
    QList<Book> _books;
    bool _expanded = true;
    QWidget* _header;
    QLabel* _arrow;
    ZTChip* _confirm;
    BookGridView* _grid;
    int _bookListener = 0;
};

// The statistics filters in one scrolling column: the time panel, the
// members, the books and the list footer. `applyDirectly` is set for the
// side panel of wide windows.
class BillStatFilterList : public QWidget {
    Q_OBJECT
public:
    BillStatFilterList(std::shared_ptr<StatPageProviders> page, bool applyDirectly, QWidget* parent = nullptr);
    ~BillStatFilterList() override;

    const DateFilter& getDateFilter() const { return _selection->filterPanelStateProvider.value(); }
    const BookFilter& getBookFilter() const { return _selection->selectBookProvider; }
    const BookMemberFilter& getMemberFilter() const { return _selection->selectMemberFilter; }
    StatFilterSelection& selection() const { return *_selection; }

    StatFilterTimePanel* timePanel() const { return _time; }
    BookMemberFilterList* memberList() const { return _members; }
    StatFilterBookList* bookList() const { return _books; }

private:
    std::shared_ptr<StatPageProviders> _page;
    std::shared_ptr<StatFilterSelection> _selection;
    int _dateListener = 0;
    StatFilterTimePanel* _time;
    BookMemberFilterList* _members;
    StatFilterBookList* _books;
};

// The filter page of narrow windows: "Custom Filters" with Confirm, which
// hands the period, the books and the members to the page together; any
// other way out changes nothing.
class StatFilterPageForMobile : public QWidget {
    Q_OBJECT
public:
    StatFilterPageForMobile(std::shared_ptr<StatPageProviders> page, QWidget* parent = nullptr);

    BillStatFilterList* filterList() const { return _list; }
    void confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    BillStatFilterList* _list;
};

// The app-bar filter button of narrow windows, tinted while a filter beyond
// the defaults is in force; it opens the filter page.
class StatFilterActionButtonForMobile : public QToolButton {
    Q_OBJECT
public:
    StatFilterActionButtonForMobile(std::shared_ptr<StatPageProviders> page, QWidget* parent = nullptr);
    ~StatFilterActionButtonForMobile() override;

    bool tinted() const { return _tinted; }
    void updateTint();

private:
    std::shared_ptr<StatPageProviders> _page;
    bool _tinted = false;
    int _refreshListener = 0;
};
