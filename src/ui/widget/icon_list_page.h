#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/category_icon.h"
#include "category/category_icon_presenter.h"

class QListView;
class QStringListModel;
class ZTRefreshIndicator;

// Icons for a grid: their pictures (or emoji) with the name under them.
class CategoryIconListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IconRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    void setIcons(QList<CategoryIcon> icons);
    const QList<CategoryIcon>& icons() const { return _icons; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<CategoryIcon> _icons;
};

// The icon catalog grouped under its headings, refreshed from the server
// when empty or older than two hours, and searched by name. A tapped icon
// (other than the last chosen one) goes to the callback.
class IconListPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshLifetimeMs = 7200000;
    static inline const QString kRefreshKey = QStringLiteral("time_last_refresh_cate_icons");

    // The grid of a window class: columns, cell width to height, icon size.
    struct GridShape {
        int columns;
        double aspectRatio;
        int iconSize;
        bool operator==(const GridShape&) const = default;
    };
    static GridShape gridFor(const QSizeF& window);

    explicit IconListPage(std::function<void(const QString&)> onChosen, QWidget* parent = nullptr);

    void search(const QString& keyword);
    // Every tap on an icon goes here instead of the chosen callback (the
    // caller keeps its own choice).
    void setOnIconTapped(std::function<void(const CategoryIcon&)> onTapped) { _onTapped = std::move(onTapped); }
    // Draws the icons it names as chosen.
    void setSelectedIcons(std::function<bool(const CategoryIcon&)> isSelected);
    // The grid's shape for a window in place of gridFor.
    void setGridShapeSource(std::function<GridShape(const QSizeF&)> shapeFor) { _shapeFor = std::move(shapeFor); }
    // The caller starts the first load itself (loadNow) instead of the first
    // frame doing it.
    void setDeferredStart(bool deferred) { _deferredStart = deferred; }
    void loadNow();
    // The server refresh (also the pull action of the grid).
    QCoro::Task<> refreshData();

    const QList<CategoryIconGroup>& groups() const { return _groups; }
    const QList<CategoryIcon>& searchResults() const { return _searchResults; }
    int selectedGroup() const { return _selectedGroup; }
    void selectGroup(int position);
    // The icons the grid shows now.
    const QList<CategoryIcon>& shownIcons() const;
    GridShape gridShape() const { return _shape; }
    QListView* headingList() const { return _headings; }
    QListView* grid() const { return _grid; }
    ZTRefreshIndicator* refreshIndicator() const { return _refresh; }
    void clickItem(int row);

Q_SIGNALS:
    // The groups were built again (from the table or the server).
    void groupsChanged();
    // The server refused the refresh; what is shown stays.
    void refreshRefused();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _initData();
    void _onGetData(const QList<CategoryIcon>& list, const std::optional<QString>& keyword);
    void _onClickItem(const CategoryIcon& icon);
    void _layoutGrid();
    void _rebuild();

    std::function<void(const QString&)> _onChosen;
    std::function<void(const CategoryIcon&)> _onTapped;
    std::function<bool(const CategoryIcon&)> _isSelected;
    std::function<bool(int row)> _cellSelected;
    std::function<GridShape(const QSizeF&)> _shapeFor;
    bool _deferredStart = false;
    CategoryIconPresenter _presenter;
    QList<CategoryIconGroup> _groups;
    QList<CategoryIcon> _searchResults;
    QString _keyword;  // the search shown, empty for the groups
    int _selectedGroup = 0;
    std::optional<CategoryIcon> _lastChosen;
    bool _started = false;
    GridShape _shape{4, 1.2, 34};
    QStringListModel* _headingModel;
    CategoryIconListModel* _gridModel;
    QListView* _headings;
    QWidget* _line;
    QListView* _grid;
    ZTRefreshIndicator* _refresh;
};
