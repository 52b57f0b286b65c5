#pragma once

#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "asset/asset_detail_presenter_impl.h"
#include "core/eventbus/base_state.h"

class AbsBillGroup;
class BillListView;
class ListRowWidgets;
class QMenu;
class StatSet;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// One entry button of a detail page's header: an icon (18), a gap of 4 and
// the text, centred, as a flat button at least 32 wide and 46 high. Only
// the outer corners of the row are rounded.
class AssetDetailEntryButton2 : public QToolButton {
    Q_OBJECT
public:
    enum class Icon { Trend, Statistics, Edit };
    AssetDetailEntryButton2(const QString& text, Icon icon, std::function<void()> onTap, QWidget* parent = nullptr);
    static QPixmap iconPixmap(Icon icon, const QColor& color);
};

// The base of the asset detail pages: the app bar with the asset's name and
// its settings action, a header (each page's own), the asset's bills in the
// page's grouped list, and the bottom buttons. Reloads from the local
// database on the bill and asset events; a newer copy of the asset replaces
// the page's.
class AbsAssetDetailPage : public QWidget, public BaseState, public AbsAssetDetailView {
    Q_OBJECT
public:
    ~AbsAssetDetailPage() override;

    AbsAssetDetailState& state() { return *_presenter; }
    const Asset& asset() const { return _presenter->asset(); }
    qint64 getAssetId() const { return _presenter->getAssetId(); }
    BillListView* billListView() const { return _list; }
    // How many times the bills were loaded.
    int refreshCount() const { return _refreshes; }

    std::optional<EventMap> initEventBus() override;
    void doRefresh();
    // The shared-limit card list of the state.
    void showSharedLimitList(const Asset& card, const QString& title) override;

    // The settings action: the asset information sheet.
    void _onSetting();
    // The header's entry buttons, by object name, in order.
    QStringList entryButtonNames() const;
    // Folds or unfolds a group, as a tap on its header does.
    void toggleGroup(const AbsBillGroup& group);
    // Opens the summary menu of the group header at the list row.
    QMenu* openGroupDetails(int row);

protected:
    explicit AbsAssetDetailPage(const Asset& asset, QWidget* parent = nullptr);
    // Builds the header into `header`; runs again on every refresh.
    virtual void buildHeader(QVBoxLayout* header);
    // The buttons under the list: "Add a new bill" by default.
    virtual void buildBottom(QHBoxLayout* bottom);
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The app bar's actions: "Settings" by default.
    virtual QList<QWidget*> buildActions();
    // Builds the page after the subclass is constructed.
    void start();
    // Builds the header and bottom buttons again (after a state change).
    void rebuildChrome();
    // The card of the common and credit pages: caption, amount, installment
    // chip, the card cells and the entry buttons.
    void buildAssetCard(QVBoxLayout* header);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Draws group headers as in and out cards (the common and credit pages).
    void useInOutGroups();

private:
    void rebuildHeader();
    // The list: the header card, the bills, the space at the end.
    void showRows();

    std::unique_ptr<AbsAssetDetailState> _presenter;
    QLabel* _title = nullptr;
    QWidget* _header = nullptr;
    QWidget* _bottomSpace = nullptr;
    ListRowWidgets* _rowWidgets = nullptr;
    QHBoxLayout* _bottom = nullptr;
    BillListView* _list = nullptr;
    int _refreshes = 0;
    bool _inOutGroups = false;
};

// Cash, recharge and investment accounts: bills by month.
class CommonAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit CommonAssetDetailPage(const Asset& asset, QWidget* parent = nullptr);

protected:
    void buildHeader(QVBoxLayout* header) override;
};

// Credit cards: bills by statement period, with "Repayment".
class CreditAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit CreditAssetDetailPage(const Asset& asset, QWidget* parent = nullptr);

protected:
    void buildHeader(QVBoxLayout* header) override;
    void buildBottom(QHBoxLayout* bottom) override;
};

// Debts and loans: the debt header with Edit, Append and Repay.
class DebtAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit DebtAssetDetailPage(const Asset& asset, QWidget* parent = nullptr);

    bool loading() const { return _loading; }
    // Asks first; finishing then asks for the finish date.
    void _beforeFinish();
    void _showFinishDatePicker();
    QCoro::Task<> _doFinish(std::optional<QDate> date);

protected:
    QList<QWidget*> buildActions() override;
    void buildHeader(QVBoxLayout* header) override;
    void buildBottom(QHBoxLayout* bottom) override;

private:
    bool _loading = false;
};

// The header card of a debt or loan: a grid of small titles above values,
// two or four columns by the window's width.
class DebtAssetDetailHeader : public QWidget {
    Q_OBJECT
public:
    DebtAssetDetailHeader(const Asset& asset, const StatSet& totals, QWidget* parent = nullptr);
    // The cells' values by title, in order.
    QStringList cellTexts() const;
    // The grid of `cells` cells in a window of that size: its columns and
    // each cell's width to height.
    struct Grid {
        int columns;
        double ratio;
    };
    static Grid gridOf(const QSizeF& window, int cells);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCells();
    QList<QWidget*> _cells;
    QStringList _texts;
    int _columns = 0;
};
