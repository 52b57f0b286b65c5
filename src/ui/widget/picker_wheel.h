#pragma once

#include <QStringList>
#include <QWidget>

// One wheel of a picker: the current value in the middle, two neighbours
// above and below. Turned by the mouse wheel, a vertical drag, a click on a
// neighbour, or (unless the owner handles keys itself) the arrow, Page and
// Home/End keys. An endless wheel runs from its last value on to its first.
class PickerWheel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 5;

    explicit PickerWheel(QWidget* parent = nullptr);

    // The values shown, with the index of the current one.
    void setItems(const QStringList& items, int current);
    int currentIndex() const { return _current; }
    // Moves at once to the index (wrapped on an endless wheel, else
    // clamped); reports currentIndexChanged when it moved.
    void setCurrentIndex(int index);
    int count() const { return int(_items.size()); }
    QString currentText() const { return _items.value(_current); }

    void setLooping(bool looping) { _looping = looping; }
    bool isLooping() const { return _looping; }
    // Off: keys go on to the owner (and the views around it) untouched.
    void setHandlesKeys(bool handles) { _handlesKeys = handles; }
    // Rows of a fixed height (0: from the font), the text's pixel size
    // (0: the widget's font) and a fixed width (0: from the texts).
    void setRowHeight(int height);
    void setTextPixelSize(int size);
    void setItemWidth(int width);
    // Where the middle value sits in its row.
    void setSelectedAlignment(Qt::Alignment alignment);
    // The middle value in the accent colour at weight 500 (instead of the
    // default text colour); `boxed`: on a box of the accent colour in the
    // on-accent colour, marking the field that takes typed digits.
    void setAccentSelection(bool accent) { _accent = accent; update(); }
    void setBoxed(bool boxed);
    bool isBoxed() const { return _boxed; }
    // Off: no band behind the middle value (the owner draws one).
    void setDrawsBand(bool draws) { _drawsBand = draws; update(); }

    int rowHeight() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int wrapped(int index) const;
    QFont textFont(bool selected) const;

    QStringList _items;
    int _current = 0;
    int _wheelRest = 0;
    int _pressY = 0;
    int _dragStartIndex = 0;
    bool _dragged = false;
    bool _looping = false;
    bool _handlesKeys = true;
    bool _accent = false;
    bool _boxed = false;
    bool _drawsBand = true;
    int _rowHeight = 0;
    int _textPixelSize = 0;
    int _itemWidth = 0;
    Qt::Alignment _selectedAlignment = Qt::AlignCenter;
};
