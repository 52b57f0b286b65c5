#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/asset.h"

class QListView;
class QStandardItemModel;

// The asset sheet of the entry form: the user's visible assets in a list
// (and "no asset" when allowed); a click or Enter chooses and closes.
class EntryAssetSheet : public QWidget {
    Q_OBJECT
public:
    using Chosen = std::function<void(const std::optional<Asset>&)>;
    static void show(QWidget* context, const QString& title, bool allowNone, Chosen onChosen);

    EntryAssetSheet(const QString& title, bool allowNone, Chosen onChosen, QWidget* parent = nullptr);
    QListView* list() const { return _list; }
    void chooseRow(int row);

private:
    QList<std::optional<Asset>> _assets;
    Chosen _onChosen;
    QListView* _list;
    QStandardItemModel* _model;
};
