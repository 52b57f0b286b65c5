#pragma once

#include <QToolButton>
#include <QWidget>
#include <functional>

#include "asset/asset_pickers_presenter_impl.h"

// One asset type of the type sheet: its icon above its name ("Error" for an
// entry without a name), on a rounded tile; Tab and Enter reach it.
class AssetTypeItemWidget : public QToolButton {
    Q_OBJECT
public:
    AssetTypeItemWidget(const AssetType& type, double widthToHeight, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    double _ratio;
};

// A group of the type sheet: a card with corners of 12, the group's name in
// bold and its types in a grid: 5 square cells a line in Chinese, else 4
// cells one and a half times as wide as high.
class AssetTypeGroupWidget : public QWidget {
    Q_OBJECT
public:
    AssetTypeGroupWidget(const AssetTypeGroup& group, std::function<void(const AssetType&)> onSelect,
                         QWidget* parent = nullptr);
    // The columns and the cells' width-to-height ratio for the interface
    // language in force.
    static int columns();
    static double cellRatio();

protected:
    void paintEvent(QPaintEvent* event) override;
};
