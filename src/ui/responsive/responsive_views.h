#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// Makes the window-class tests read a widget's window: its top-level
// widget's size. Idempotent; the navigator and the views below call it.
void installWidgetWindowSizeSource();

// Shows one of three children by the window's class: desktop, else tablet,
// else mobile (by width alone). Follows window resizes. Takes ownership.
class ResponsiveWidget : public QWidget {
    Q_OBJECT
public:
    ResponsiveWidget(QWidget* mobile, QWidget* tablet, QWidget* desktop, QWidget* parent = nullptr);
    // The child shown now.
    QWidget* shown() const { return _shown; }
    // Chooses again (the views do this on every resize).
    void updateChoice();
    QSize sizeHint() const override { return _shown ? _shown->sizeHint() : QSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // Which child fits the window: 0 mobile, 1 tablet, 2 desktop.
    virtual int choose() const;

private:
    QPointer<QWidget> _children[3];
    QPointer<QWidget> _shown;
};

// `large` on desktop and tablet widths, else `mobile`.
class ResponsiveSimple : public ResponsiveWidget {
    Q_OBJECT
public:
    ResponsiveSimple(QWidget* mobile, QWidget* large, QWidget* parent = nullptr);

protected:
    int choose() const override;
};

// Blank space after the last row of a list: 12 high on phone widths; on
// tablet and desktop widths 150 when tall, else 64.
class ResponsiveListFooter : public QWidget {
    Q_OBJECT
public:
    explicit ResponsiveListFooter(bool tall = false, QWidget* parent = nullptr);
    static int heightFor(const QSizeF& window, bool tall);
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    bool _tall;
};

// Places content by class: full width on phones; centred at 80 % of the
// width on tablets (60 % in landscape); at 60 % on desktops (40 % in
// landscape).
class WidthResponsiveFrame : public QWidget {
    Q_OBJECT
public:
    WidthResponsiveFrame(std::function<QWidget*(QWidget* context)> builder, QWidget* parent = nullptr);
    static double widthShare(const QSizeF& window);
    QWidget* content() const { return _content; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place();
    QPointer<QWidget> _content;
};
