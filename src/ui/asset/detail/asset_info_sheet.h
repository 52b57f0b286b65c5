#pragma once

#include <QWidget>
#include <functional>

#include "bean/asset.h"

class OverlayRoute;
class QPushButton;

// An asset's information: bank, initial amount, creation date, whether it
// counts in the totals and its remark (a tap copies it), with Delete in the
// title row. Delete closes the sheet first, then runs `onDelete`.
class AssetInfoSheet : public QWidget {
    Q_OBJECT
public:
    AssetInfoSheet(const Asset& asset, std::function<void()> onDelete, QWidget* parent = nullptr);
    static OverlayRoute* show(QWidget* context, const Asset& asset, std::function<void()> onDelete);

    // The information rows as (title, value), in order.
    QList<std::pair<QString, QString>> rows() const { return _rows; }
    QPushButton* deleteButton() const { return _delete; }
    // Copies the remark, as a tap on its row does.
    void copyRemark();

private:
    Asset _asset;
    std::function<void()> _onDelete;
    QList<std::pair<QString, QString>> _rows;
    QPushButton* _delete = nullptr;
};
