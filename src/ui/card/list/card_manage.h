#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/card.h"
#include "card/card_manage_contract.h"
#include "core/eventbus/base_state.h"
#include "ui/widget/zt_refresh_controls.h"

class CardListModel;
class CardManagePresenterImpl;
class LazyLoadEmptyPage;
class QHBoxLayout;
class QListView;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The user's cards: type chips when there are two types or more, the cards
// (arrows move, Enter opens a card's options, Delete asks to delete it),
// pull-to-refresh and the refresh button, add, sort and the usage guide.
class CardManage : public QWidget, public ICardManageView, public BaseState {
    Q_OBJECT
public:
    explicit CardManage(QWidget* parent = nullptr);
    ~CardManage() override;

    // Pushes the page.
    static void open(QWidget* context);
    // The usage guide's address (a setting's host and a fixed path).
    static QString helpUrl();

    void onGetList(bool fromServer) override;
    bool isEmptyList() override;
    void onDelete() override;
    std::optional<EventMap> initEventBus() override;

    CardManagePresenterImpl& presenter() { return *_presenter; }
    bool loaded() const { return _loaded; }
    QListView* listView() const { return _list; }
    CardListModel* model() const { return _model; }
    ZTRefreshAppBarButton* refreshButton() const { return _refresh; }
    // What the body shows: "placeholder", "list" or "empty".
    QString bodyState() const;
    // The chips shown, as "All(3)", "Debit Card(2)" ...
    QStringList chipTexts() const;

    void showOptionSheet(const Card& card);
    void _showDeleteConfirmDialog(const Card& card);
    void _showOptionDialog();
    void _showSortGuide();
    void _gotoUserGuide();
    void _addCard();
    void _changeType(int type);
    QCoro::Task<> _refreshByUser();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildAppBar();
    void rebuild();
    void rebuildChips();

    std::unique_ptr<CardManagePresenterImpl> _presenter;
    bool _loaded = false;
    bool _guideScheduled = false;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    QPointer<ZTRefreshAppBarButton> _refresh;
    QStackedLayout* _stack = nullptr;
    LazyLoadEmptyPage* _placeholder = nullptr;
    QWidget* _body = nullptr;
    QScrollArea* _chipScroll = nullptr;
    QWidget* _chipRow = nullptr;
    QHBoxLayout* _chipLine = nullptr;
    QListView* _list = nullptr;
    CardListModel* _model = nullptr;
    ZTRefreshIndicator* _indicator = nullptr;
    QWidget* _emptyHint = nullptr;
    bool _barMobile = false;
};
