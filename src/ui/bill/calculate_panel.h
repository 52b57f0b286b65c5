#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

#include "billentry/calculate_panel_state.h"

class QKeyEvent;

// One cell of the keypad: a card with a digit, a text or a small drawn icon.
class InputCell : public QAbstractButton {
    Q_OBJECT
public:
    InputCell(int code, QWidget* parent = nullptr);

    int code() const { return _code; }
    void setCellColor(const QColor& color);
    QColor cellColor() const { return _color; }
    // Called instead of the tap when the cell is held for half a second.
    void setLongPress(std::function<void()> onLongPress) { _onLongPress = std::move(onLongPress); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int _code;
    QColor _color;
    std::function<void()> _onLongPress;
    void _cancelLongPress();

    quint64 _longPressWait = 0;
    bool _longPressed = false;
};

// The keypad at the foot of the bill entry page: a 4 by 4 grid of cells over
// the expression model. The page hands it every key event while the remark
// input does not have the focus.
class CalculatePanel : public QWidget {
    Q_OBJECT
public:
    explicit CalculatePanel(CalculatePanelState::Inputs inputs, QWidget* parent = nullptr);

    CalculatePanelState& state() { return _state; }
    // The save cell takes the colour of the bill type.
    void setBillType(int billType);
    // A key from the page; true when the keypad took it.
    bool onKeyboardInput(const QKeyEvent& event);
    // Text committed by an input method (the ideographic full stop).
    bool onCommitText(const QString& text);
    InputCell* cell(int code) const { return _cells.value(code); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _applyColors();
    void _layoutCells();

    CalculatePanelState _state;
    QList<InputCell*> _cells;
    int _billType = 0;
};
