#pragma once

#include <QRect>
#include <QWidget>

#include "asset/records/balance_sheet.h"

class QPainter;

// The level's name in its colour on a pale label of that colour.
class DebtRatioLabel {
public:
    static QSize size(const DebtRatio& level, const QFont& font);
    static void paint(QPainter* painter, const QRect& rect, const DebtRatio& level, const QFont& font);
};

// The five levels of the debt ratio, one coloured card each with its name,
// its range and its advice.
class DebtRatioSheet : public QWidget {
    Q_OBJECT
public:
    explicit DebtRatioSheet(QWidget* parent = nullptr);
    static void show(QWidget* context);
    using QWidget::show;
};
