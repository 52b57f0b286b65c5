#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <memory>
#include <optional>

#include "tags/tag_sort_presenter_impl.h"
#include "ui/widget/sort_page_base.h"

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
class TagSortPageBase : public SortPageBase {
    Q_OBJECT
public:
    ~TagSortPageBase() override;

    TagSortPresenterImpl& presenter() { return *_presenter; }
    TagSortListModel* model() const { return _model; }

protected:
    TagSortPageBase(std::unique_ptr<TagSortPresenterImpl> presenter, QString title, bool showClose, QWidget* parent);
    QString title() const override { return _title; }
    bool orderChanged() const override { return _presenter->changed(); }
    bool orderSaving() const override { return _presenter->saving(); }
    void moveRow(int from, int to) override { _presenter->move(from, to); }
    QCoro::Task<bool> saveOrder() override { return _presenter->save(); }

private:
    std::unique_ptr<TagSortPresenterImpl> _presenter;
    QString _title;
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
