#pragma once

#include <QRect>
#include <optional>

class Asset;
class QPainter;
class QStyleOptionViewItem;

// How an asset row is drawn: a check box in multiple selection, the
// "Hidden" label allowed or not, and the drag handle of a sort row.
struct AssetRowLook {
    bool multiple = false;
    bool selected = false;
    bool showHiddenLabel = true;
    std::optional<int> sortPosition;
};

// What both asset rows share: the divider along the top, the check box and
// the drag handle at the end. The card under them is the list's to paint.
class AbsAssetWidget {
public:
    static constexpr int kPadH = 16;
    // Paints the end of the row (check box, handle) and the top divider;
    // the right edge left for the content.
    static int paintEnd(QPainter* painter, const QRect& rect, const AssetRowLook& look, bool topDivider);
};

// The row of an ordinary asset: icon, name with its labels below, balance.
class AssetCommonWidget {
public:
    static int height(const Asset& asset, const AssetRowLook& look);
    static void paint(QPainter* painter, const QRect& rect, const Asset& asset, const AssetRowLook& look,
                      const QStyleOptionViewItem& option, bool topDivider = true);
};

// The row of a credit card: name and raw balance; the bar of the limit
// used; the payment reminder, "No Limit Set", the labels and what is
// available.
class AssetCreditWidget {
public:
    static int height(const Asset& asset, const AssetRowLook& look);
    static void paint(QPainter* painter, const QRect& rect, const Asset& asset, const AssetRowLook& look,
                      const QStyleOptionViewItem& option, bool topDivider = true);
};
