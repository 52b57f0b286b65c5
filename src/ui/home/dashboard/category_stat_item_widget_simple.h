#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "bean/category.h"

class QLabel;

// One row of the dashboard's top list: a dot in the palette colour of its
// position, the category's name and the amount.
class CategoryStatItemSimpleWidget : public QWidget {
    Q_OBJECT
public:
    CategoryStatItemSimpleWidget(const Category& category, double amount, int position, QWidget* parent = nullptr);
    QColor dotColor() const { return _dot; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _dot;
    QLabel* _text = nullptr;
};
