/*
 * Paints one navigation row and turns a click, Enter or Space into a single callback with the
 * row's key. The pictures are stroked in code, chosen by the file name at the end of the icon
 * path, and kept in QPixmapCache. Whether a row is selected is fixed when it is built, so the
 * columns that own the rows replace them to move the highlight; only the hover state changes in
 * place.
 */
#include "ui/home/leftside/left_side_item.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The width is in grid units and scales with the painter: 1.8 becomes 1.5 pixels for a 20 pixel
// icon (1.8 * 20 / 24).
QPen leftSideItemPen(const QColor& color, double width = 1.8) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Our own line drawings of the navigation pictures, on a 24 by 24 grid.
void leftSideItemDraw(QPainter& p, const QString& path, const QColor& c) {
    p.setPen(leftSideItemPen(c));
    p.setBrush(Qt::NoBrush);
    // Only the part after the last slash counts, and no file is opened. A new entry picture
    // therefore needs a branch here, or it gets the plain circle at the end.
    const QString name = path.section(QLatin1Char('/'), -1);
    if (name == QLatin1String("nav_home.svg")) {
        p.drawPolyline(QPolygonF({QPointF(3.5, 11), QPointF(12, 4), QPointF(20.5, 11)}));
        p.drawPolyline(QPolygonF({QPointF(6, 9.5), QPointF(6, 20), QPointF(18, 20), QPointF(18, 9.5)}));
        p.drawRect(QRectF(10, 14, 4, 6));
    } else if (name == QLatin1String("nav_asset.svg")) {
        p.drawRoundedRect(QRectF(3.5, 6, 17, 13), 2.5, 2.5);
        p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
        p.drawRoundedRect(QRectF(14, 12.5, 6.5, 3.5), 1.2, 1.2);
    } else if (name == QLatin1String("nav_baoxiao.svg")) {
        p.drawPolyline(QPolygonF({QPointF(6, 3.5), QPointF(18, 3.5), QPointF(18, 20.5), QPointF(15, 18.5),
                                  QPointF(12, 20.5), QPointF(9, 18.5), QPointF(6, 20.5), QPointF(6, 3.5)}));
        p.drawLine(QPointF(9, 8.5), QPointF(15, 8.5));
        p.drawLine(QPointF(9, 12.5), QPointF(15, 12.5));
    } else if (name == QLatin1String("nav_budget.svg")) {
        p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
        p.drawLine(QPointF(12, 12), QPointF(12, 3.5));
        p.drawLine(QPointF(12, 12), QPointF(18.5, 17));
    } else if (name == QLatin1String("nav_search.svg")) {
        p.drawEllipse(QRectF(4, 4, 12, 12));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
    } else if (name == QLatin1String("nav_card.svg")) {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2.5, 2.5);
        p.drawLine(QPointF(3, 9.5), QPointF(21, 9.5));
        p.drawLine(QPointF(6.5, 15), QPointF(10.5, 15));
    } else if (name == QLatin1String("nav_repeat.svg")) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc runs from 30 to 310 degrees and leaves an 80 degree gap on the right.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
        p.drawPolyline(QPolygonF({QPointF(16.5, 3.5), QPointF(19.2, 7.2), QPointF(15, 8.5)}));
        p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
    } else if (name == QLatin1String("nav_saving.svg")) {
        p.drawEllipse(QRectF(4, 7, 15, 12));
        p.drawLine(QPointF(10, 7.5), QPointF(14, 7.5));
        p.drawLine(QPointF(7, 18), QPointF(7, 20.5));
        p.drawLine(QPointF(16, 18), QPointF(16, 20.5));
        p.drawLine(QPointF(19, 12), QPointF(21, 11));
    } else if (name == QLatin1String("nav_settings.svg")) {
        p.drawEllipse(QRectF(9, 9, 6, 6));
        // Eight strokes, 45 degrees apart, from radius 5.5 to 8.5 around the centre. Saving and
        // restoring on each pass keeps the rotations from adding up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -5.5), QPointF(0, -8.5));
            p.restore();
        }
        p.drawEllipse(QRectF(6.5, 6.5, 11, 11));
    } else if (name == QLatin1String("nav_guide.svg")) {
        p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
        QPainterPath q;
        q.moveTo(9.5, 9.5);
        q.cubicTo(9.5, 6.5, 14.5, 6.5, 14.5, 9.5);
        q.cubicTo(14.5, 11.5, 12, 11.5, 12, 13.5);
        p.drawPath(q);
        // The round cap of the pen turns this point into a visible dot.
        p.drawPoint(QPointF(12, 16.8));
    } else {
        p.drawEllipse(QRectF(6, 6, 12, 12));
    }
}

}  // namespace

LeftSideItemWidget::LeftSideItemWidget(QString title, QString key, bool selected, bool isMobile, QString icon,
                                       std::function<void(const QString&)> onTap, QWidget* parent)
    : QWidget(parent),
      _title(std::move(title)),
      _key(std::move(key)),
      _selected(selected),
      _isMobile(isMobile),
      _icon(std::move(icon)),
      _onTap(std::move(onTap)) {
    // The arguments were moved into the members above, so the body has to read the members.
    setObjectName(QStringLiteral("LeftSideItem_") + _key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(_title);
    setToolTip(_title);
    // The width stretches with the column, while the height stays at that of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LeftSideItemWidget::sizeHint() const { return QSize(150, _isMobile ? 52 : 44); }

// Draws at twice the logical size for sharp output on dense screens. Size 20 gives a 40 by 40
// pixel pixmap that still paints as 20 by 20; the scale of 20 / 24 then fits the 24 unit grid into
// it.
QPixmap LeftSideItemWidget::navIcon(const QString& path, int size, const QColor& color) {
    QPixmap pixmap(QSize(size, size) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    leftSideItemDraw(p, path, color);
    return pixmap;
}

// The key holds everything that changes the picture: path, size and colour with alpha. A theme
// change thus asks for a new key instead of getting the old colour. The cache may drop entries at
// any time, in which case the picture is drawn again.
QPixmap LeftSideItemWidget::_iconIn(int size, const QColor& color) const {
    const QString key = QStringLiteral("zelto-nav:") + _icon + QLatin1Char(':') + QString::number(size) +
                        QLatin1Char(':') + QString::number(color.rgba(), 16);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = navIcon(_icon, size, color);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void LeftSideItemWidget::tap() {
    // The callback gets a reference to this row's own key and may cause the column to replace its
    // rows. An owner must therefore not delete the row during the call; the columns use
    // deleteLater() for this.
    if (_onTap) _onTap(_key);
}

void LeftSideItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_isMobile) _buildMobile(p);
    else _buildPC(p);
}

void LeftSideItemWidget::_buildPC(QPainter& p) {
    const ThemeData& t = base::theme();
    // In a row 44 high the box is 38 high, and the 20 pixel icon sits centred in it, 12 from its
    // left edge. The text begins at 42, which leaves a gap of 10 after the icon.
    const QRectF box = QRectF(rect()).adjusted(8, 3, -8, -3);
    // Hover and keyboard focus share the fainter tint; selection takes the stronger one and wins
    // over both.
    if (_selected || _hovered || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(base::withOpacity(t.colorScheme.secondary, _selected ? 0.14 : 0.06));
        p.drawRoundedRect(box, 8, 8);
    }
    const QColor iconColor = _selected ? t.colorScheme.secondary : t.hintColor;
    const QColor textColor = _selected ? t.colorScheme.secondary : t.textMain;
    p.drawPixmap(QPointF(box.left() + 12, box.center().y() - 10), _iconIn(20, iconColor));
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(textColor);
    const QRectF text = box.adjusted(42, 0, -6, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(_title, Qt::ElideRight, int(text.width())));
}

void LeftSideItemWidget::_buildMobile(QPainter& p) {
    const ThemeData& t = base::theme();
    if (_hovered || hasFocus()) p.fillRect(rect(), base::withOpacity(t.textMain, 0.05));
    const QColor color = _selected ? t.colorScheme.secondary : t.textMain;
    // An unselected icon is drawn in the hint colour, paler than its title. It spans 20 to 44, and
    // the title starts at 64.
    p.drawPixmap(QPointF(20, height() / 2.0 - 12), _iconIn(24, _selected ? color : t.hintColor));
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(color);
    const QRectF text = QRectF(rect()).adjusted(64, 0, -16, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(_title, Qt::ElideRight, int(text.width())));
}

// Qt sends the release to the row where the press began, even if the pointer has left it. The
// bounds check lets the user cancel by dragging away.
void LeftSideItemWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void LeftSideItemWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    // Other keys go on to the base class, so that a parent can still handle them.
    QWidget::keyPressEvent(event);
}

void LeftSideItemWidget::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void LeftSideItemWidget::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}
