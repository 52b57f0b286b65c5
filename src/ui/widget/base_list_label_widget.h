#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;

// A small label of list rows: 10-point text in a rounded box, with 4
// pixels of space on its right. Tinted labels draw the text in the colour
// on the colour at 12 % opacity (35 % in the dark theme); solid labels draw
// white text on the colour. Delegates paint the same label with paint().
class BaseListLabelWidget : public QWidget {
    Q_OBJECT
public:
    BaseListLabelWidget(const QString& text, const QColor& color, bool solid = false, QWidget* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    QColor color() const { return _color; }
    bool solid() const { return _solid; }
    QSize sizeHint() const override;

    // The label's font: 10 points (pixels at the program's scale).
    static QFont labelFont(const QFont& base);
    // The box of a label, its right-hand space included.
    static QSize sizeFor(const QString& text, const QFont& base);
    // Paints the label with its top left at `at`; the width used, the
    // space on the right included.
    static int paint(QPainter* painter, const QPoint& at, const QString& text, const QColor& color, bool solid,
                     const QFont& base);
    // The box's fill and the text colour in the theme in force.
    static QColor fillFor(const QColor& color, bool solid);
    static QColor textFor(const QColor& color, bool solid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QColor _color;
    bool _solid;
};
