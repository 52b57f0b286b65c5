#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "bean/asset.h"
#include "ui/widget/base_list_label_widget.h"

class QFont;
class QPainter;
class QPoint;

// "Finished" on a finished debt or loan, in the hint colour.
class AssetFinishedLabel : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit AssetFinishedLabel(QWidget* parent = nullptr);
};

// "Hidden" on a hidden asset, in brown.
class AssetHiddenLabel : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit AssetHiddenLabel(QWidget* parent = nullptr);
};

// "Not Included" on an asset left out of the totals, in the hint colour.
class AssetNotInCountLabel : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit AssetNotInCountLabel(QWidget* parent = nullptr);
};

// "Shared" on a credit card that shares a credit limit, in blue.
class AssetSharedLimitLabel : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit AssetSharedLimitLabel(QWidget* parent = nullptr);
};

// The labels of asset rows as the delegates paint them.
class AssetLabels {
public:
    enum class Kind { Finished, Hidden, NotInCount, SharedLimit };
    static constexpr unsigned int kHiddenColor = 0xFF884A39;
    static constexpr unsigned int kSharedColor = 0xFF3792FA;

    static QString textOf(Kind kind);
    // The colour in the theme in force.
    static QColor colorOf(Kind kind);
    // The labels of an ordinary asset's row: Hidden (when allowed), Not
    // Included.
    static QList<Kind> ofCommon(const Asset& asset, bool showHidden);
    // A credit card's: Shared, Hidden (when allowed), Not Included.
    static QList<Kind> ofCredit(const Asset& asset, bool showHidden);
    // A debt or loan's row: Not Included.
    static QList<Kind> ofDebtLoan(const Asset& asset);
    // Whether the card shares a limit: it names a main card, or others use
    // its limit.
    static bool sharesLimit(const Asset& asset);
    // Paints the labels from `at` (top left) up to `right`; the x after the
    // last one painted.
    static int paintRow(QPainter* painter, const QPoint& at, int right, const QList<Kind>& labels, const QFont& base);
    // The height of a row of labels.
    static int rowHeight(const QFont& base);
};
