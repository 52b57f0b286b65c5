#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/eventbus/base_state.h"
#include "ui/widget/sheet_title_widget.h"

class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;
class QScrollArea;
class QVBoxLayout;
class EmptyListHintWidget;

// The settings every list sheet shares.
struct ListSheetOptions {
    std::optional<QString> title;     // none: no title row
    std::optional<QString> subTitle;
    bool shrinkWrap = false;          // the list takes only its rows' height
    std::optional<QString> emptyHint; // none: "No data"
};

// The view part of list sheets: the title row with the actions, the rows in
// a scrolling list that ends with a bottom spacer, the empty view while
// there are no items, and the loading indicator while a load runs. The item
// logic lives in AbsListSheetState<T>.
class AbsListSheetWidget : public QWidget, public BaseState {
    Q_OBJECT
public:
    ~AbsListSheetWidget() override;

    // False once the sheet is closing; data arriving then is dropped.
    bool mounted() const { return !_disposed; }
    // Rows in the list, the closing spacer included.
    int rowCount() const;
    QScrollArea* scrollArea() const { return _scroll; }
    EmptyListHintWidget* emptyView() const { return _empty; }
    QWidget* loadingView() const { return _loadingBox; }
    SheetTitleWidget* titleWidget() const { return _title; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    AbsListSheetWidget(ListSheetOptions options, QWidget* parent);

    virtual int itemCount() const = 0;
    virtual QWidget* buildItemAt(int index) = 0;
    virtual bool showsLoading() const = 0;
    // The header actions; none by default.
    virtual QList<ActionItem> buildActions() { return {}; }
    // A sheet that draws its rows in one list view (model and delegate)
    // gives it here; it is asked once and then stands in place of the row
    // widgets, and every rebuild calls updateListWidget() instead of
    // building rows.
    virtual QWidget* buildListWidget() { return nullptr; }
    virtual void updateListWidget() {}
    // A list view for buildListWidget(): over `model`, drawn by `delegate`
    // (which it takes over), transparent on the sheet, scrolling by pixel.
    // A tap, Enter, Return or Space on a row calls onActivate with the row.
    QListView* makeSheetListView(QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                                 std::function<void(int row)> onActivate);

    // Builds the rows, the empty view and the indicator again from the items.
    void rebuild();
    // Builds the title row again, with the actions buildActions gives now.
    void refreshTitle();
    // Runs once after the sheet's first frame.
    virtual void afterFirstFrame() {}
    void closeEvent(QCloseEvent* event) override;

    ListSheetOptions _sheetOptions;

private:
    void buildTitle();

    SheetTitleWidget* _title = nullptr;
    QScrollArea* _scroll;
    QWidget* _rowsHost;
    QVBoxLayout* _rows;
    EmptyListHintWidget* _empty;
    QWidget* _loadingBox;
    QWidget* _listWidget = nullptr;
    bool _disposed = false;
    bool _titleBuilt = false;
    bool _listAsked = false;
};

// A list sheet over items of type T. It shows what the local source holds at
// once and asks the server only when needRefresh says so. When loads
// overlap, only the newest run's data is applied; a failed server load
// (no data) leaves the local items on screen.
template <typename T>
class AbsListSheetState : public AbsListSheetWidget {
public:
    using Items = QList<T>;
    using OnItemClick = std::function<void(int index, const T& item)>;

    const Items& items() const { return _items; }
    bool loading() const { return _loading; }

    // Local load, then the server when needed (see the class comment).
    QCoro::Task<> loadData() {
        QPointer<AbsListSheetWidget> self(this);
        if (!mounted()) co_return;
        const quint64 run = ++_run;
        setLoading(true);
        const std::optional<Items> local = co_await loadDataFromLocal(run);
        if (!self || !mounted() || run != _run) co_return;
        const bool need = co_await needRefresh(local);
        if (!self || !mounted() || run != _run) co_return;
        if (!need) {
            setLoading(false);
            co_return;
        }
        const std::optional<Items> remote = co_await loadFromAPI();
        if (!self || !mounted() || run != _run) co_return;
        _loading = false;
        onGetData(remote);
        rebuild();
    }

    // Re-reads the local source without asking the server.
    QCoro::Task<std::optional<Items>> loadDataFromLocal() { return loadDataFromLocal(++_run); }

protected:
    AbsListSheetState(ListSheetOptions options, std::optional<Items> initialItems, OnItemClick onItemClick,
                      QWidget* parent)
        : AbsListSheetWidget(std::move(options), parent), _initialItems(std::move(initialItems)),
          _onItemClick(std::move(onItemClick)) {
        if (!_needLoad() && !_initialItems->isEmpty()) _items = *_initialItems;
    }

    // The hooks of a feature sheet.
    virtual QCoro::Task<std::optional<Items>> loadFromDB() = 0;
    virtual QCoro::Task<bool> needRefresh(const std::optional<Items>& local) = 0;
    virtual QCoro::Task<std::optional<Items>> loadFromAPI() = 0;
    virtual QWidget* buildItem(const T& item, int index) = 0;

    // Shows the data: the items become the data (absent data change
    // nothing; a closing sheet drops them). Feature sheets may reshape the
    // data and then call this.
    virtual void onGetData(const std::optional<Items>& data) {
        if (!mounted() || !data) return;
        _items = *data;
        rebuild();
    }

    void itemClicked(int index) {
        if (_onItemClick && index >= 0 && index < _items.size()) _onItemClick(index, _items.at(index));
    }

    bool _needLoad() const { return !_initialItems.has_value(); }

private:
    QCoro::Task<std::optional<Items>> loadDataFromLocal(quint64 run) {
        QPointer<AbsListSheetWidget> self(this);
        std::optional<Items> data = co_await loadFromDB();
        if (self && run == _run) onGetData(data);
        co_return data;
    }

    void setLoading(bool loading) {
        if (_loading == loading) return;
        _loading = loading;
        rebuild();
    }

    int itemCount() const override { return int(_items.size()); }
    QWidget* buildItemAt(int index) override { return buildItem(_items.at(index), index); }
    bool showsLoading() const override { return _needLoad() && _loading; }
    void afterFirstFrame() override {
        if (_needLoad()) loadData();
    }

    Items _items;
    bool _loading = true;
    quint64 _run = 0;
    std::optional<Items> _initialItems;
    OnItemClick _onItemClick;
};

namespace list_sheet {
// The refresh rule of server lists: true only for the result code 200,
// and only then is the expiry record under `expireKey` renewed.
bool acceptServerReply(int resultCode, const QString& expireKey);
}  // namespace list_sheet

// The settings of SimpleOptionListSheet.
struct SimpleOptionListOptions {
    QStringList hints;                                        // hint i under option i
    QStringList pictures;                                     // one address per option
    std::function<QWidget*(QWidget* context, int index)> itemBuilder;
    int pictureSize = 32;
};

// A ready list sheet of text options, each with an optional hint and
// picture, reporting the tapped option; the caller closes it.
class SimpleOptionListSheet : public AbsListSheetState<QString> {
    Q_OBJECT
public:
    SimpleOptionListSheet(const QStringList& options, OnItemClick onItemClick, ListSheetOptions sheet = {},
                          SimpleOptionListOptions extra = {}, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const QString& item, int index) override;

private:
    QStringList _options;
    SimpleOptionListOptions _extra;
};

// The settings of openColoredOptionSheet.
struct ColoredOptionSheetOptions {
    QStringList titles;
    QStringList hints;     // the subtitle of row i
    QStringList pictures;  // one address per row
    QList<QColor> colors;  // the tint of row i
    std::optional<QString> title;
    QString objectName;
    bool fullHeight = false;  // the bottom-sheet form: between 40 % and 90 % of the height
};

// A sheet of tinted option rows (SheetOptionColoredItemWidget), at least
// 420 wide; a tapped row closes the sheet, then `onChosen` gets its index.
void openColoredOptionSheet(QWidget* context, ColoredOptionSheetOptions options, std::function<void(int index)> onChosen);
