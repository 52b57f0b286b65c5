#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "bean/category.h"

// One row of the dashboard's top list: a dot in the palette colour of its
// position, the category's name and the amount. A narrow row cuts the
// name, never the amount.
class CategoryStatItemSimpleWidget : public QWidget {
    Q_OBJECT
public:
    CategoryStatItemSimpleWidget(const Category& category, double amount, int position, QWidget* parent = nullptr);
    QColor dotColor() const { return _dot; }
    QString text() const;
    QString amountText() const { return _amount; }
    // The name as drawn at the row's width (cut with an ellipsis when short).
    QString shownName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kTextLeft = 16;
    static constexpr int kGap = 4;
    QFont _font() const;

    QColor _dot;
    QString _name;
    QString _amount;
};
