#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

#include "bean/filter/currency_filter.h"
#include "bean/stat/base_stat.h"

class QPainter;
class QStyleOptionViewItem;

// One row of a category statistic, as the statistics list and the
// sub-category sheet draw it: the category's icon in the row's colour, the
// name with its share, the amount at the right and the share as a bar.
// Rows are painted by the lists' delegates; this holds what one row shows.
class CategoryStatWidget {
public:
    using OnTap = std::function<void(const CategoryStat&, int)>;

    static constexpr int kHeight = 58;

    CategoryStat stat;
    int type = 0;        // 1: the income palette, else the spending one
    double value = 0;    // the row's amount
    double total = 0;    // what the share refers to
    int index = 0;       // the colour position, told to the callback
    bool last = false;   // closes its card
    OnTap callback;
    std::optional<CurrencyFilter> currency;

    // The part of the total, 0 when the total is not above 0.
    double share() const;
    // " 12.5%", " 70.0%", " 3.33%"; below 2 % " <2%".
    QString percentText() const;
    // The bar's fill: the share, at least 0.01 when it is below 0.005.
    double barFill() const;
    QColor color() const;
    QString amountText() const;
    // Calls the callback, when there is one, with the statistic and index.
    void tap() const;

    // Draws the row into `rect`; `top` rounds the card's upper corners.
    // A network icon still loading calls onIconLoaded once it came.
    void paint(QPainter& painter, const QRectF& rect, const QStyleOptionViewItem& option, bool top,
               const std::function<void()>& onIconLoaded = {}) const;
};
