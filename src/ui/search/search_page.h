#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/eventbus/base_state.h"
#include "search/search_contract.h"

class BillListStatSummaryWidget;
class DateFilterState;
class EmptyListHintWidget;
class MoreFilterState;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class SearchPresenterImpl;
class SearchResultListView;
class SearchWidgetInList;
class ZTActivityIndicator;

// An entry of the search page's filter bar: its title and a drop arrow
// (up while its panel is open), in the secondary colour while open or
// highlighted. It holds no state of its own.
class SearchFilterButton : public QAbstractButton {
    Q_OBJECT
public:
    SearchFilterButton(bool open, bool highlighted, const QString& title, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    void setState(bool open, bool highlighted, const QString& title);
    bool isOpen() const { return _open; }
    bool isHighlighted() const { return _highlighted; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool _open;
    bool _highlighted;
};

// The bill search page: the app bar with its spinners, the filter bar
// (period, more filters, books), and one list holding the keyword box, the
// summary card and the result grouped by month; the date and more-filters
// panels drop down over the list behind a dimming layer. It reads only the
// local database and searches again after every bill change and sync.
class SearchPage : public QWidget, public BaseState, public SearchView {
    Q_OBJECT
public:
    explicit SearchPage(const QString& keyword = QString(), bool withBack = true, QWidget* parent = nullptr);
    ~SearchPage() override;

    SearchPresenterImpl& presenter() const { return *_presenter; }
    SearchWidgetInList* keywordBox() const { return _keyword; }
    BillListStatSummaryWidget* summary() const { return _summary; }
    SearchResultListView* resultList() const { return _list; }
    EmptyListHintWidget* emptyHint() const { return _empty; }
    QWidget* outsideArea() const { return _outside; }
    DateFilterState* datePanel() const { return _datePanel; }
    MoreFilterState* morePanel() const { return _morePanel; }
    SearchFilterButton* dateEntry() const { return _dateEntry; }
    SearchFilterButton* moreEntry() const { return _moreEntry; }
    SearchFilterButton* booksEntry() const { return _booksEntry; }
    ZTActivityIndicator* loadingSpinner() const { return _loadingSpinner; }
    bool datePanelOpen() const { return _dateOpen; }
    bool morePanelOpen() const { return _moreOpen; }

    void _loadFromLocal();
    void _toggleDatePanel();
    void _toggleMorePanel();
    void _closePanels();
    void _chooseBook();

    // SearchView
    QString keywordText() const override;
    void onGetListFromLocal(const QString& keyword, const QList<std::shared_ptr<Bill>>& bills) override;
    void onSearchFailed(const QString& keyword) override;
    void onSearchStateChanged() override;

    std::optional<EventMap> initEventBus() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildTopPanelEntries();
    void _buildOutsideArea(QWidget* area);
    void _animatePanels();
    void _layoutResultArea();
    void _refreshBar();

    std::unique_ptr<SearchPresenterImpl> _presenter;
    SearchWidgetInList* _keyword = nullptr;
    BillListStatSummaryWidget* _summary = nullptr;
    SearchResultListView* _list = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    QWidget* _resultArea = nullptr;
    QWidget* _outside = nullptr;
    QGraphicsOpacityEffect* _outsideFade = nullptr;
    DateFilterState* _datePanel = nullptr;
    MoreFilterState* _morePanel = nullptr;
    SearchFilterButton* _dateEntry = nullptr;
    SearchFilterButton* _moreEntry = nullptr;
    SearchFilterButton* _booksEntry = nullptr;
    ZTActivityIndicator* _loadingSpinner = nullptr;
    ZTActivityIndicator* _syncSpinner = nullptr;
    bool _dateOpen = false;
    bool _moreOpen = false;
    bool _firstSearchDone = false;
};
