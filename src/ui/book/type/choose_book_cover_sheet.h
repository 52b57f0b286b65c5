#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

#include "ui/widget/abs_list_sheet.h"

class OverlayRoute;
class QListView;

// The cells of the cover grid: the upload tile, the blank tile, then the
// covers in list order; no cells at all while there are no covers.
class BookCoverGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kUploadRow = 0;
    static constexpr int kBlankRow = 1;

    using QAbstractListModel::QAbstractListModel;
    void setCovers(const QStringList& covers);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The cover of a row from 2 on; empty for the two tiles.
    QString coverAt(int row) const;
    void coverArrived(const QString& address);

private:
    QStringList _covers;
};

// Paints one cell of the cover grid, in the cover card's ratio.
class BookCoverTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double kCellRatio = 2.4785714285714286;
    static constexpr int kGap = 8;

    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell of a grid `viewportWidth` wide: two columns with 8 between
    // and 8 at both sides.
    static QSize cellSize(int viewportWidth);
    // The width the grid is laid out for: the view's viewport as it is with
    // its vertical scroll bar, shown or not, so that the bar coming and going
    // does not change the cells (and, with them, whether the bar is needed).
    static int layoutWidth(const QListView* view);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The covers the server offers, in a two-column grid that begins with a tile
// for an own picture and a tile for a blank cover. The local copy shows at
// once; the server is asked when it is empty or more than a day old. A cover
// calls back with its address, the blank tile with "-"; the upload tile
// shows the upload tips, then closes the sheet and asks for an own picture.
class ChooseBookCoverSheet : public AbsListSheetState<QString> {
    Q_OBJECT
public:
    ChooseBookCoverSheet(std::function<void(const QString&)> onChosen, std::function<void()> onCustom,
                         QWidget* parent = nullptr);

    // Opens the sheet; a cover closes it, then calls back.
    static OverlayRoute* show(QWidget* context, std::function<void(const QString&)> onChosen,
                              std::function<void()> onCustom);

    QListView* gridView() const { return _view; }
    BookCoverGridModel* gridModel() const { return _model; }
    void activate(int row);

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const QString& item, int index) override;
    QWidget* buildListWidget() override;
    void updateListWidget() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitGrid();

    std::function<void(const QString&)> _onChosen;
    std::function<void()> _onCustom;
    BookCoverGridModel* _model = nullptr;
    QListView* _view = nullptr;
};
