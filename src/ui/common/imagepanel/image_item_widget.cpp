#include "ui/common/imagepanel/image_item_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "core/theme/theme_helper.h"
#include "imageupload/item_picture.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kImageCellSize = 72;
constexpr int kImageCellLongPressMs = 500;

// The callback holds a bare pointer to the cell, which may be destroyed while the load is
// suspended. The QPointer turns null in that case and the result is dropped.
QCoro::Task<> loadCellPicture(QPointer<ImageItemWidget> cell, FileItemPtr item, QSize size,
                              std::function<void(const item_picture::Loaded&)> done) {
    QCoro::Task<item_picture::Loaded> loading = item_picture::load(item, size, true, false);
    const item_picture::Loaded loaded = co_await std::move(loading);
    if (cell) done(loaded);
}

}  // namespace

// The item must not be null, since its status is read here. That read goes through _item because
// the parameter has already been moved from; it relies on _item being declared before _status.
ImageItemWidget::ImageItemWidget(FileItemPtr item, ItemAction onRemove, ItemAction onTap, ItemAction onLongPress,
                                 int corner, QWidget* parent)
    : QWidget(parent),
      _item(std::move(item)),
      _onRemove(std::move(onRemove)),
      _onTap(std::move(onTap)),
      _onLongPress(std::move(onLongPress)),
      _corner(corner),
      _status(_item->status),
      _longPress(new QTimer(this)) {
    setFixedSize(kImageCellSize, kImageCellSize);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("image"));
    _longPress->setSingleShot(true);
    _longPress->setInterval(kImageCellLongPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        // Set before the action runs, so that the release ending this press is not taken for a tap
        // as well.
        _longPressed = true;
        if (_onLongPress) _onLongPress(_item);
    });
    loadPicture();
}

void ImageItemWidget::loadPicture() {
    if (_loading || item_picture::sourceOf(*_item) == item_picture::Source::None) return;
    // Raised before the load starts: if the load finishes at once, the callback has already
    // cleared the flag, and setting it afterwards would block later loads.
    _loading = true;
    // The picture is asked for in device pixels to stay sharp on scaled screens: at a ratio of 1.5
    // the side is 108.
    const int side = int(kImageCellSize * devicePixelRatioF());
    static_cast<void>(loadCellPicture(this, _item, QSize(side, side), [this](const item_picture::Loaded& loaded) {
        _loading = false;
        _loaded = true;
        _picture = loaded.image;
        _unreadable = loaded.unreadable;
        update();
    }));
}

bool ImageItemWidget::showsProgress() const {
    // An item counts as new when it is a local file and not a URL, or when it was uploaded here;
    // others show no ring even while their status is queued or uploading.
    const bool newImage = (!_item->isUrl() && _item->hasLocalFile()) || _item->uploadedHere();
    return newImage && (_status == FileItem::kStatusQueued || _status == FileItem::kStatusUploading);
}

bool ImageItemWidget::showsFailure() const { return _status == FileItem::kStatusFailed && _item->uploadedHere(); }

void ImageItemWidget::refresh(int status) {
    if (status == _status) return;
    _status = status;
    // A picture that never came (the file was not decoded yet) is asked for
    // again from what the item is now.
    if (!_loaded) loadPicture();
    update();
}

// Both the painting and the mouse handlers use this square, so the icon and its click target stay
// together. In a cell 72 wide it starts at x 46 and leaves 2 pixels to the right edge.
QRect ImageItemWidget::removeArea() const { return QRect(width() - 26, 2, 24, 24); }

void ImageItemWidget::paintEvent(QPaintEvent*) {
    const ThemeData& theme = base::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _corner, _corner);
    painter.setClipPath(clip);

    const item_picture::Source source = item_picture::sourceOf(*_item);
    if (!_picture.isNull()) {
        painter.drawImage(rect(), _picture);
    } else if (source == item_picture::Source::None && !_loaded) {
        painter.fillRect(rect(), theme.cardColor);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(theme.textMain);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Error"));
    } else {
        // Waiting for the picture, or a format nothing here decodes: a grey
        // card with a picture sign.
        painter.fillRect(rect(), QColor(0xFFE0E0E0));
        // The sign appears only once a load has ended without a picture; until then the card stays
        // plain grey.
        if (_unreadable || _loaded) {
            const QRectF sign(24, 26, 24, 20);
            painter.setPen(QPen(QColor(0xFF9E9E9E), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(sign, 3, 3);
            QPainterPath hill;
            hill.moveTo(sign.left() + 3, sign.bottom() - 3);
            hill.lineTo(sign.left() + 10, sign.top() + 9);
            hill.lineTo(sign.left() + 15, sign.top() + 14);
            hill.lineTo(sign.left() + 18, sign.top() + 11);
            hill.lineTo(sign.right() - 3, sign.bottom() - 3);
            painter.drawPath(hill);
        }
    }

    if (showsFailure()) {
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
        const QRectF mark(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colorScheme.error);
        painter.drawEllipse(mark);
        painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(mark.center().x(), mark.top() + 5), QPointF(mark.center().x(), mark.top() + 13));
        painter.drawPoint(QPointF(mark.center().x(), mark.bottom() - 5));
    } else if (showsProgress()) {
        // A light veil, so that the white ring shows on light pictures too.
        painter.fillRect(rect(), QColor(0, 0, 0, 60));
        const QRectF ring(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(0x50FFFFFF), 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // The share is a fraction, held at 0.15 or more so that a fresh upload still shows an arc
        // of 54 degrees.
        const double share = std::clamp(_item->percent, 0.15, 1.0);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 90 * 16 puts the start at the top, and the minus sign makes it run clockwise: a share of
        // 0.5 spans -2880, half the ring.
        painter.drawArc(ring, 90 * 16, -int(360 * 16 * share));
    }

    // The remove icon, on a faint round shade so it shows on light pictures.
    painter.setClipping(false);
    const QRect remove = removeArea();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(remove.adjusted(3, 3, -3, -3));
    painter.drawPixmap(remove, base::glyphPicture(base::Glyph::Clear, 24, Qt::white));

    if (hasFocus()) {
        // The pen is 2 wide and centred on its path, so the frame is inset by 1 to keep its outer
        // half inside the cell.
        painter.setPen(QPen(theme.colorScheme.secondary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), _corner, _corner);
    }
}

void ImageItemWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _longPressed = false;
    // A press on the remove icon starts no timer, so holding it for long still removes on release.
    if (!removeArea().contains(event->position().toPoint())) _longPress->start();
}

void ImageItemWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    _longPress->stop();
    // A release after a long press does nothing more, and dragging off the cell before letting go
    // cancels the tap.
    if (_longPressed || !rect().contains(event->position().toPoint())) return;
    // The action gets a local copy, as it may destroy this cell and the _item member with it.
    const FileItemPtr item = _item;
    if (removeArea().contains(event->position().toPoint())) {
        if (_onRemove) _onRemove(item);
    } else if (_onTap) {
        _onTap(item);
    }
}

void ImageItemWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (_onTap) _onTap(_item);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (_onRemove) _onRemove(_item);
        return;
    // The base class ignores the event, which lets other keys travel on to the parent.
    default: QWidget::keyPressEvent(event);
    }
}

// Runs the long-press action directly, without the timer, since mousePressEvent starts that for
// the left button only. A context menu asked for from the keyboard arrives here too.
void ImageItemWidget::contextMenuEvent(QContextMenuEvent*) {
    if (_onLongPress) _onLongPress(_item);
}
