#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QParallelAnimationGroup;
class QVBoxLayout;

// What every drop-down filter panel is built with: whether it is open and
// whether it slides (a panel placed in a page without the drop-down
// animation is simply shown).
struct BaseFilterPanel {
    bool open = false;
    bool slide = true;
};

// The frame of a filter panel around the content its state builds: a box
// of the card colour with its bottom corners rounded. A sliding panel sits
// at the top of its owner's area and, over 250 ms, moves down from one panel
// height above its place while fading in, and back up while fading out;
// closed, it is hidden. Escape closes it through the owner's close action.
class BaseFilterPanelState : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 250;
    static constexpr int kCornerRadius = 8;

    bool isOpen() const { return _panel.open; }
    // Opens or closes the panel (sliding when it slides).
    void setOpen(bool open);
    // Where a sliding panel drops into: the owner's area, in the parent's
    // coordinates. The panel is at most that high.
    void placeIn(const QRect& area);
    // What Escape inside the panel does.
    void setOnEscape(std::function<void()> onEscape) { _onEscape = std::move(onEscape); }
    bool animating() const;

protected:
    BaseFilterPanelState(BaseFilterPanel panel, QWidget* parent);
    // The panel's content; called once, when the panel is first built.
    virtual QWidget* buildContent() = 0;
    // Builds the frame around the content (the derived state calls it last
    // in its constructor).
    void build();

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int panelHeight() const;
    void runAnimation();

    BaseFilterPanel _panel;
    QRect _area;
    QVBoxLayout* _column = nullptr;
    QGraphicsOpacityEffect* _fade = nullptr;
    QPointer<QParallelAnimationGroup> _animation;
    std::function<void()> _onEscape;
};
