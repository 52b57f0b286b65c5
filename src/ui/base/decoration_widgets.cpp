/*
 * Draws the small decorations of pages and forms: card backgrounds, dividers, percentage bars,
 * round images and struck-through text. The `base` functions paint into the caller's painter,
 * compute a path or colour, or return a widget. Colours taken from the theme here are read at each
 * call or paint, so a theme change shows with the next repaint.
 */
#include "ui/base/decoration_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"

namespace {

// Draws a divider along an edge of the view it watches.
class DividerOverlay final : public QWidget {
public:
    // Lies over the host as its child and lets mouse events through, so the host stays usable.
    // `host` must not be null.
    DividerOverlay(QWidget* host, bool bottom, std::optional<double> width)
        : QWidget(host), _bottom(bottom), _width(width) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        host->installEventFilter(this);
        setGeometry(host->rect());
        raise();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Follows the host's size and rises above children added since. Returning false below lets
        // the host handle the event as usual.
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ThemeData& theme = base::theme();
        const double w = _width.value_or(theme.dividerThickness);
        QPen pen(theme.dividerColor);
        // A width of 0 is a cosmetic pen in Qt, drawn one pixel wide, so a zero thickness still
        // gives a thin line.
        pen.setWidthF(w > 0 ? w : 0);
        painter.setPen(pen);
        // Half a width in from the edge keeps the full stroke inside: with height 40 and width 2
        // the line at 39 covers 38 to 40.
        const double y = _bottom ? height() - w / 2 : w / 2;
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }

private:
    bool _bottom;
    std::optional<double> _width;
};

class PercentBar final : public QWidget {
public:
    PercentBar(double value, QColor color, QWidget* parent) : QWidget(parent), _value(value), _color(std::move(color)) {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 2, 2);
        painter.setClipPath(clip);
        QColor track = base::theme().hintColor;
        track.setAlphaF(0.15);
        painter.fillRect(rect(), track);
        // A value outside 0 to 1 is drawn as an empty or a full bar; 0.25 of a width of 200 fills
        // 50.
        painter.fillRect(QRectF(0, 0, width() * std::clamp(_value, 0.0, 1.0), height()), _color);
    }

private:
    double _value;
    QColor _color;
};


}  // namespace

namespace base {

// Goes clockwise from the top edge. Qt counts angles anticlockwise from three o'clock, hence the
// sweeps of -90. With `r` 100 by 40 at the origin and a top right radius of 8, the line stops at
// (92, 0) and the arc in the box (84, 0, 16, 16) ends at (100, 8). A radius of 0 leaves a square
// corner.
QPainterPath roundedPath(const QRectF& r, const CornerRadii& c) {
    QPainterPath path;
    path.moveTo(r.left() + c.topLeft, r.top());
    path.lineTo(r.right() - c.topRight, r.top());
    if (c.topRight > 0) path.arcTo(QRectF(r.right() - 2 * c.topRight, r.top(), 2 * c.topRight, 2 * c.topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - c.bottomRight);
    if (c.bottomRight > 0)
        path.arcTo(QRectF(r.right() - 2 * c.bottomRight, r.bottom() - 2 * c.bottomRight, 2 * c.bottomRight, 2 * c.bottomRight),
                   0, -90);
    path.lineTo(r.left() + c.bottomLeft, r.bottom());
    if (c.bottomLeft > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + c.topLeft);
    if (c.topLeft > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * c.topLeft, 2 * c.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

void paintCardBg(QPainter& painter, const QRectF& rect, const CardBgOptions& o) {
    RoundCornerOptions corners;
    corners.onlyTop = o.onlyTop;
    corners.onlyBottom = o.onlyBottom;
    corners.size = o.cornerSize;
    const QPainterPath path = roundedPath(rect, buildRoundCorner(corners));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient wins over `bgColor`; with neither, the theme's surface colour is used.
    if (o.gradient) painter.fillPath(path, QBrush(*o.gradient));
    else painter.fillPath(path, o.bgColor.value_or(base::theme().colorScheme.surface));
    painter.restore();
}

QColor plainInputBorderColor(bool isError, bool isFocus) {
    const ThemeData& theme = base::theme();
    if (isError) return theme.colorScheme.error;
    if (isFocus) {
        QColor focus = theme.colorScheme.secondary;
        focus.setAlphaF(0.6);
        return focus;
    }
    return theme.isDark ? theme.hintColor : theme.dividerColor;
}

QWidget* divideWidget(QWidget* view, bool bottomOrTop, bool enable, std::optional<double> width) {
    if (!enable || !view) return view;
    // The view owns the overlay as its parent, so the pointer need not be kept. Each call adds
    // one, so two calls can draw both edges.
    new DividerOverlay(view, bottomOrTop, width);
    return view;
}

QWidget* buildLinearPercentView(double value, const QColor& color, QWidget* parent) {
    return new PercentBar(value, color, parent);
}

QWidget* buildCircleImage(int size, const QColor& background, const QString& placeHolder, const QColor& tint,
                          QWidget* parent) {
    return new CircleImage(size, background, QString(), tint, {.iconData = std::nullopt, .placeHolder = placeHolder}, parent);
}

QWidget* buildCircleImage(int size, const QColor& background, const QString& address, const QColor& tint,
                          const CircleImageOptions& options, QWidget* parent) {
    return new CircleImage(size, background, address, tint, options, parent);
}

}  // namespace base

LineThrough::LineThrough(const QString& text, const QColor& color, double lineWidth, QWidget* parent)
    : QWidget(parent), _text(text), _color(color), _lineWidth(lineWidth) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask `heightForWidth` only when the policy has this flag; without it wrapped text
    // could get the height of one line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QList<QLineF> LineThrough::lines() const { return base::lineThroughSegments(_text, font(), width(), height()); }

QSize LineThrough::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(_text) + 1, metrics.height());
}

int LineThrough::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    // The flags must match those in `paintEvent`, or the height would not fit the text as drawn.
    // The 10000 merely leaves room to wrap.
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 10000), Qt::TextWordWrap | Qt::TextWrapAnywhere, _text)
        .height();
}

void LineThrough::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::TextWordWrap | Qt::TextWrapAnywhere, _text);
    QPen pen(_color, _lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    for (const QLineF& line : lines()) painter.drawLine(line);
}
