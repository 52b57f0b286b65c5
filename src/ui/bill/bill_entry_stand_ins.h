#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/asset.h"
#include "billentry/submit_bill_presenter_impl.h"

class QLabel;
class QListView;
class QStandardItemModel;
class AddBillActionChip;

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

// Stands in for the transfer page of the entry form until it lands: the
// transfer-out and target assets as two chips (each opens the asset sheet)
// and the repayment switch.
class TransferStandInPage : public QWidget {
    Q_OBJECT
public:
    TransferStandInPage(SubmitBillPresenterImpl& presenter, QWidget* parent = nullptr);
    void refresh();
    AddBillActionChip* fromChip() const { return _from; }
    AddBillActionChip* targetChip() const { return _target; }

private:
    SubmitBillPresenterImpl& _presenter;
    QLabel* _name;
    AddBillActionChip* _from;
    AddBillActionChip* _target;
    AddBillActionChip* _kind;
};
