#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "tags/tag_sort_presenter_impl.h"

class QVBoxLayout;
class ReorderableListView;

// The rows being sorted: a group's or a tag's name (and a tag's colour).
class TagSortListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(const QList<TagSortPresenterImpl::Row>& rows);
    const TagSortPresenterImpl::Row* rowAt(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    QList<TagSortPresenterImpl::Row> _rows;
};

// One painted row: the name in bold (a tag's in its colour) and the drag
// handle, on the card colour; the first row has rounded top corners, the
// last rounded bottom corners, the others a divider under them.
class TagSortRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The shared body of the two sort pages: drag the rows (or Ctrl+Up and
// Ctrl+Down), then "Save" sends the order to the server and, once it took
// it, stores it and closes the page; a refused order stays on the page
// with "Save" offered.
class TagSortPageBase : public QWidget {
    Q_OBJECT
public:
    ~TagSortPageBase() override;

    TagSortPresenterImpl& presenter() { return *_presenter; }
    ReorderableListView* list() const { return _list; }
    TagSortListModel* model() const { return _model; }
    // The app bar's action: "none", "saving" or "save".
    QString actionState() const;
    bool showsClose() const { return _showClose; }
    QCoro::Task<> save();

protected:
    TagSortPageBase(std::unique_ptr<TagSortPresenterImpl> presenter, QString title, bool showClose, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    void buildAppBar();

    std::unique_ptr<TagSortPresenterImpl> _presenter;
    QString _title;
    bool _showClose;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    ReorderableListView* _list = nullptr;
    TagSortListModel* _model = nullptr;
};

// Puts the tag groups in order ("Sort tag groups").
class TagGroupSortPage : public TagSortPageBase {
    Q_OBJECT
public:
    explicit TagGroupSortPage(bool showClose = false, QWidget* parent = nullptr);
    // A sheet with a close button on desktop widths, else a page.
    static void open(QWidget* context);
};

// Puts one group's tags in order ("Sort tags"), archived ones included;
// none or the empty id: the tags without group.
class TagSortPage : public TagSortPageBase {
    Q_OBJECT
public:
    explicit TagSortPage(const std::optional<QString>& groupId, bool showClose = false, QWidget* parent = nullptr);
    static void open(QWidget* context, const std::optional<QString>& groupId);
};
