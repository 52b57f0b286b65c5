#pragma once

#include <QWidget>

// A plain container drawn on the card background with the given corners.
class CardBgWidget : public QWidget {
    Q_OBJECT
public:
    explicit CardBgWidget(double cornerSize = 8, QWidget* parent = nullptr) : QWidget(parent), _cornerSize(cornerSize) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _cornerSize;
};
