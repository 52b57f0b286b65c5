#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class QScrollArea;

// A row of sixteen colour dots. A tap (or Enter and Space on the focused
// dot, moved with Left and Right) makes a dot's colour the current one and
// reports it, also when it already was. A current colour outside the
// palette marks no dot.
class ColorPickerWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static const QList<QColor>& palette16();

    ColorPickerWidget(const QColor& initial, std::function<void(const QColor&)> onChanged, QWidget* parent = nullptr);

    QColor currentColor() const { return _current; }
    // The palette position of the current colour; -1 for none.
    int selectedIndex() const;
    // The diameter of a dot: 28 when selected, else 24.
    int dotDiameter(int index) const { return index == selectedIndex() ? 28 : 24; }
    // The area that takes taps for the dot (its halo box).
    QRect dotBox(int index) const;
    void tapDot(int index);
    int focusedDot() const { return _focused; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor _current;
    std::function<void(const QColor&)> _onChanged;
    int _focused = 0;
};
