#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "bean/asset.h"

class AssetRowModel;
class QPushButton;
class ReorderableListView;

// The assets of one type (and status) in the order the user drags them
// into (or moves with Ctrl+Up / Ctrl+Down); Save sends the order to the
// server and stores it.
class AssetSortPage : public QWidget {
    Q_OBJECT
public:
    AssetSortPage(int assetType, int subType, int status, bool asSheet, QWidget* parent = nullptr);
    // A sheet on desktop widths, else a page.
    static void start(QWidget* context, int assetType, int subType, int status);

    const std::optional<QList<Asset>>& list() const { return _list; }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }
    ReorderableListView* listView() const { return _view; }
    QPushButton* saveButton() const { return _save; }

    void loadFromDB();
    QCoro::Task<> _saveOrders();

private:
    void _fill();

    int _assetType;
    int _subType;
    int _status;
    std::optional<QList<Asset>> _list;
    bool _changed = false;
    bool _saving = false;
    ReorderableListView* _view;
    AssetRowModel* _model;
    QPushButton* _save;
};
