#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

// The round close button of sheets: a close icon of 20 in the hint colour on
// a circle of the canvas colour, 4 around the icon. A tap runs `onClose`
// when given, else closes the sheet or dialog that holds the button.
class BottomSheetCloseButton : public QWidget {
    Q_OBJECT
public:
    explicit BottomSheetCloseButton(std::function<void()> onClose = {}, QWidget* parent = nullptr);
    void tap();
    QSize sizeHint() const override { return QSize(28, 28); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _onClose;
};

// An empty box that keeps the bottom inset free, at least 24 high. The
// desktop has no bottom inset, so it is 24 high unless one is set.
class SafeAreaEmpty : public QWidget {
    Q_OBJECT
public:
    explicit SafeAreaEmpty(int bottomInset = 0, QWidget* parent = nullptr);
};

// The frame of a sliding bottom panel: the content on the card colour,
// the top corners rounded by 12, a shadow of the hint colour at 25 % with a
// blur of 16.
class BottomPanelWrapper : public QWidget {
    Q_OBJECT
public:
    explicit BottomPanelWrapper(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return _child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _child;
};

// The label of one segment of a segmented control: 12 on each side; small:
// 8 on each side and a font size of 12.
class CupertinoSegItem : public QLabel {
    Q_OBJECT
public:
    explicit CupertinoSegItem(const QString& text, bool small = false, QWidget* parent = nullptr);
};
