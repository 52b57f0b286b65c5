#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/theme/decorations.h"
#include "ui/widget/circle_image.h"

class QLabel;

// The widget forms of the shared decorations.
namespace base {

// A rounded rectangle path with the given corners.
QPainterPath roundedPath(const QRectF& rect, const CornerRadii& corners);

// Fills a card background: the gradient when given, else `bgColor`, else
// the scheme's surface colour, with the corners of buildRoundCorner.
struct CardBgOptions {
    std::optional<QColor> bgColor;
    double cornerSize = 8;
    const QGradient* gradient = nullptr;
    bool onlyBottom = false;
    bool onlyTop = false;
};
void paintCardBg(QPainter& painter, const QRectF& rect, const CardBgOptions& options = {});

// The state colour of input borders: error, else focused (secondary at
// 60 %), else the resting colour (hint in the dark theme, divider in the
// light).
QColor plainInputBorderColor(bool isError, bool isFocus);

// The view with a divider painted along its bottom (or top) edge; the view
// itself when disabled.
QWidget* divideWidget(QWidget* view, bool bottomOrTop = true, bool enable = true,
                      std::optional<double> width = std::nullopt);

// A bar 4 high showing value (0 to 1) in the colour over a track of the
// hint colour at 15 %, corners of 2.
QWidget* buildLinearPercentView(double value, const QColor& color, QWidget* parent = nullptr);

// A round avatar size by size on the background colour: the icon glyph,
// else without a picture address the placeholder text (weight 800), else
// the picture (an application asset or a network picture) at 0.6 of the
// size, each in the tint colour.
QWidget* buildCircleImage(int size, const QColor& background, const QString& address, const QColor& tint,
                          const CircleImageOptions& options, QWidget* parent = nullptr);
// The text case alone.
QWidget* buildCircleImage(int size, const QColor& background, const QString& placeHolder, const QColor& tint,
                          QWidget* parent = nullptr);

}  // namespace base

// A text with a line through it: one line when it fits in one row, else two.
class LineThrough : public QWidget {
    Q_OBJECT
public:
    LineThrough(const QString& text, const QColor& color = Qt::black, double lineWidth = 1.5,
                QWidget* parent = nullptr);
    QList<QLineF> lines() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QColor _color;
    double _lineWidth;
};
