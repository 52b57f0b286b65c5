#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "baoxiao/bx_presenter_impl.h"
#include "core/eventbus/base_state.h"

class BaoxiaoActionPanel;
class BaoxiaoListDelegate;
class BillGroupMonth;
class BillListView;
class EmptyListHintWidget;
class QLabel;
class QPropertyAnimation;
class QStackedLayout;
class RangeBillListMonth;
class SearchWidgetInList;
class SelectBillNotifier;
class SwitchButton;
class ZTActivityIndicator;

// The reimbursement page: the reimbursable bills of one book by month,
// pending, reimbursed or all, with a keyword search and the book choice.
// Bills are selected one by one or by whole month; while any is selected
// the action panel slides in at the bottom. Until the user's data is
// upgraded it shows the upgrade prompt instead.
class BxManagePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    // `tab` 1 opens on the reimbursed bills; anything else on the pending ones.
    explicit BxManagePage(int tab = 0, QWidget* parent = nullptr);
    ~BxManagePage() override;

    std::optional<EventMap> initEventBus() override;

    void _refresh();
    bool checkCanSelect(const Bill& bill);
    void _toggleBillSelect(const Bill& bill);
    void _toggleGroupSelect(const BillGroupMonth& group, bool checked);
    void _onFilterTypeChanged(BXFilterType type);
    void _chooseBook();
    void _onCancel();
    void _onSearch(const QString& text);
    // Space on the current row: its check box; false when it has none.
    bool toggleCurrentRow();

    bool upgraded() const { return _upgraded; }
    BXFilterType filterType() const { return _type; }
    const BookFilter& bookFilter() const { return _book; }
    const RangeBillListMonth* grouped() const { return _grouped.get(); }
    const QSet<QString>& selectedMonths() const { return _selectedMonths; }
    SelectBillNotifier& selection() const { return *_selection; }
    BillListView* listView() const { return _list; }
    BaoxiaoActionPanel* actionPanel() const { return _panel; }
    SwitchButton* segments() const { return _segments; }
    SearchWidgetInList* searchBox() const { return _search; }
    EmptyListHintWidget* emptyHint() const { return _empty; }
    // Whether the bottom panel is (being) shown.
    bool bottomPanelShown() const { return _panelShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _buildList();
    void _onGetList(const BillDao::List& bills);
    void _showRows();
    void _onSelectionChanged();
    void _toggleBottomPanel(bool show);
    void _updateEmpty();
    void _toggleCollapse(const AbsBillGroup& group);
    QList<Bill> _billsOfMonth(qint64 time) const;

    bool _upgraded = false;
    BxPresenterImpl _presenter;
    std::unique_ptr<RangeBillListMonth> _grouped;
    QSet<QString> _selectedMonths;
    BXFilterType _type = BXFilterType::not_;
    BookFilter _book;
    std::optional<KeywordFilter> _keyword;
    std::shared_ptr<SelectBillNotifier> _selection;
    int _selectionListener = 0;
    bool _panelShown = false;

    QStackedLayout* _pages = nullptr;
    QWidget* _upgradePage = nullptr;
    QWidget* _listPage = nullptr;
    SwitchButton* _segments = nullptr;
    SearchWidgetInList* _search = nullptr;
    BillListView* _list = nullptr;
    BaoxiaoListDelegate* _delegate = nullptr;
    QStackedLayout* _listStack = nullptr;
    ZTActivityIndicator* _loading = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    QWidget* _panelHost = nullptr;
    BaoxiaoActionPanel* _panel = nullptr;
    QPropertyAnimation* _panelAnimation = nullptr;
};
