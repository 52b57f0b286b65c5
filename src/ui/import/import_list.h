#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "import/import_list_presenter_impl.h"

class EmptyListHintWidget;
class QListView;
class ZTRefreshIndicator;

// The packs of the history, in the server's order.
class ImportPackListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setPacks(QList<ImportPack> packs);
    const QList<ImportPack>& packs() const { return _packs; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ImportPack> _packs;
};

// Paints one pack as a card (12 from the left, top and right): the name,
// the file's name when the pack has one ("File: name"), the time with the
// count; at the right the alert-coloured "Delete" and an arrow. The card
// opens the pack's bills, "Delete" asks for the deletion.
class ImportPackItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The card and its "Delete" button inside an item rectangle.
    static QRect cardRect(const QRect& itemRect);
    static QRect deleteRect(const QRect& itemRect);
    // The lines a pack shows, top to bottom.
    static QStringList linesOf(const ImportPack& pack);
};

// The user's earlier imports: a pull-to-refresh list of packs, the empty
// hint while there are none, a tap opening a pack's bills and "Delete"
// (or the Delete key) removing a pack with its bills after the dialog and
// the typed code.
class ImportList : public QWidget {
    Q_OBJECT
public:
    explicit ImportList(QWidget* parent = nullptr);
    static void start(QWidget* context);

    ImportListPresenterImpl& presenter() { return _presenter; }
    QListView* listView() const { return _list; }
    EmptyListHintWidget* emptyHint() const { return _empty; }
    ZTRefreshIndicator* refreshIndicator() const { return _refresh; }

    QCoro::Task<> _onRefresh();
    // The two questions, then _onDelete.
    void askDelete(int row);
    QCoro::Task<> _onDelete(ImportPack pack);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _show();

    ImportListPresenterImpl _presenter;
    ImportPackListModel* _model = nullptr;
    QListView* _list = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    ZTRefreshIndicator* _refresh = nullptr;
};
