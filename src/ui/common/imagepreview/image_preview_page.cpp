/*
 * Shows attachments one at a time over the whole window, with zoom, paging, thumbnails and saving.
 * The gallery holds the page states and loads a page when it first becomes current; the thumbnail
 * row and the surrounding page follow its currentChanged signal. Dragging and the animation both
 * write _slide, the sideways offset that painting reads, so a page change sets the new index first
 * and then starts the animation from the offset where the new page enters. Loads run as coroutines
 * that can outlast the widgets, so their results are delivered through guarded pointers.
 */
#include "ui/common/imagepreview/image_preview_page.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "imageupload/item_picture.h"
#include "imageupload/network_image_cache.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/common/file_selector.h"
#include "ui/common/imagepreview/image_load_log_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_dialog_react.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

constexpr int kPreviewSlideMs = 200;
// Share of the gallery's width a drag must exceed to turn the page: at 1000 px wide, more than 180
// px.
constexpr double kPreviewSwipeShare = 0.18;

// Runs detached: callers drop the returned task, and the coroutine carries on by itself. The
// parameters are taken by value because they must live in its frame across the wait.
QCoro::Task<> loadPreviewPicture(QPointer<QWidget> owner, FileItemPtr item, QSize size, bool crop, bool small,
                                 NetworkImageCache::Progress progress,
                                 std::function<void(const item_picture::Loaded&)> done) {
    QCoro::Task<item_picture::Loaded> loading = item_picture::load(item, size, crop, small, std::move(progress));
    const item_picture::Loaded loaded = co_await std::move(loading);
    // The callbacks capture a raw `this`, so they may run only while the owner still exists.
    if (owner) done(loaded);
}

// The row of thumbnails under the gallery.
class ImagePreviewThumbnails final : public QWidget {
public:
    // Requests all thumbnails at once. _images is sized from _items, which is declared first and
    // so already filled, while the `items` parameter has been moved from; a callback can then
    // store at its index whatever order the loads finish in.
    ImagePreviewThumbnails(QList<FileItemPtr> items, ImageGalleryView* gallery, QWidget* parent)
        : QWidget(parent), _items(std::move(items)), _gallery(gallery), _images(_items.size()) {
        setObjectName(QStringLiteral("thumbnails"));
        setFixedHeight(side() + 24);
        setCursor(Qt::PointingHandCursor);
        connect(gallery, &ImageGalleryView::currentChanged, this, qOverload<>(&QWidget::update));
        for (int i = 0; i < _items.size(); ++i) {
            const FileItemPtr& item = _items[i];
            const bool local = item_picture::sourceOf(*item) == item_picture::Source::Local;
            // Device pixels for the larger of the two sides side() can return: 48 becomes 72 at a
            // ratio of 1.5.
            const int pixels = int(48 * devicePixelRatioF());
            static_cast<void>(loadPreviewPicture(this, item, QSize(pixels, pixels), !local, true, {},
                                                 [this, i](const item_picture::Loaded& loaded) {
                                                     _images[i] = loaded.image;
                                                     update();
                                                 }));
        }
    }

    int side() const { return Responsive::isMobile(this) ? 36 : 48; }
    // Centres the row, with gaps of 8. Three thumbnails of 48 take 3 * 48 + 2 * 8 = 160, so in a
    // width of 400 the row starts at 120 and the second one at 120 + 56 = 176. Painting and hit
    // testing both use this, which keeps clicks in line with the picture.
    QRect thumbRect(int index) const {
        const int s = side();
        const int total = int(_items.size()) * s + (int(_items.size()) - 1) * 8;
        const int left = (width() - total) / 2;
        return QRect(left + index * (s + 8), (height() - s) / 2, s, s);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::black);
        for (int i = 0; i < _items.size(); ++i) {
            const QRect box = thumbRect(i);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(box), 6, 6);
            // Saved so that the rounded clip ends with this thumbnail and does not cut the
            // selection frame drawn after restore().
            painter.save();
            painter.setClipPath(clip);
            painter.fillRect(box, QColor(0xFF202020));
            const QImage& image = _images[i];
            if (!image.isNull()) {
                const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatio);
                const QRectF target(box.center().x() - fitted.width() / 2 + 0.5, box.center().y() - fitted.height() / 2 + 0.5,
                                    fitted.width(), fitted.height());
                painter.drawImage(target, image);
            }
            if (i == _gallery->currentIndex()) painter.fillRect(box, QColor(0, 0, 0, 89));
            painter.restore();
            if (i == _gallery->currentIndex()) {
                painter.setPen(QPen(Qt::white, 2));
                painter.setBrush(Qt::NoBrush);
                // Inset by 1 because a 2 px pen straddles its path; the frame then stays inside
                // the box.
                painter.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 6, 6);
            }
        }
    }
    // The boxes do not overlap, so one click starts at most one page change; a click in a gap or
    // on the current thumbnail does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        for (int i = 0; i < _items.size(); ++i)
            if (thumbRect(i).contains(event->position().toPoint()) && i != _gallery->currentIndex()) _gallery->animateTo(i);
    }

private:
    QList<FileItemPtr> _items;
    // Not owned: the page is the parent of both widgets.
    ImageGalleryView* _gallery;
    // One entry per item, null until its load delivers a picture.
    QList<QImage> _images;
};

}  // namespace

// --- gallery ------------------------------------------------------------------

ImageGalleryView::ImageGalleryView(QList<FileItemPtr> items, int index, QWidget* parent)
    : QWidget(parent), _animation(new QVariantAnimation(this)) {
    // The non-const loop detaches the shared list, so moving the items out leaves the caller's own
    // list intact; ImagePreviewPage goes on using its copy.
    for (FileItemPtr& item : items) {
        Page p;
        p.item = std::move(item);
        _pages.push_back(std::move(p));
    }
    // An empty list needs its own case, since std::clamp with an upper bound of -1 is undefined.
    // Otherwise an index of 7 among 3 pages becomes 2.
    _index = _pages.empty() ? 0 : std::clamp(index, 0, int(_pages.size()) - 1);
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the background first; paintEvent must therefore fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _animation->setDuration(kPreviewSlideMs);
    _animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _slide = value.toDouble();
        update();
    });
    // Called directly because setCurrentIndex ignores the index that is already current.
    if (!_pages.empty()) loadPage(_index);
}

void ImageGalleryView::setZoom(double zoom) {
    const double clamped = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (qFuzzyCompare(clamped, _zoom)) return;
    _zoom = clamped;
    // At 1x the picture is centred again, because a drag there turns pages and could no longer
    // move it back.
    if (qFuzzyCompare(_zoom, kMinZoom)) _pan = QPointF();
    update();
}

// Jumps without animation. An index out of range or already current is ignored and emits nothing.
// The view is reset and the load started before the signal, so listeners already see the new
// state.
void ImageGalleryView::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == _index) return;
    _index = index;
    _zoom = kMinZoom;
    _pan = QPointF();
    _slide = 0;
    loadPage(index);
    update();
    Q_EMIT currentChanged(index);
}

// Callers may pass an index just past either end, as the arrow keys do; it is ignored.
void ImageGalleryView::animateTo(int index) {
    if (index < 0 || index >= count() || index == _index) return;
    // Kept because setCurrentIndex overwrites _index, and the direction depends on the old value.
    const int from = _index;
    setCurrentIndex(index);
    // Slides in from the side of the page it came from.
    _animation->stop();
    _animation->setStartValue(index > from ? 1.0 : -1.0);
    _animation->setEndValue(0.0);
    _animation->start();
}

// An empty result means there is nothing to say: the page is loading, loaded well or not yet
// requested. An item without a source is tested first, since loadPage returns early for it and
// leaves no error.
QString ImageGalleryView::pageText(int index) const {
    const Page& p = page(index);
    if (item_picture::sourceOf(*p.item) == item_picture::Source::None) return QStringLiteral("NONE");
    if (p.error) return S::current().common_load_error() + QLatin1Char(' ') + *p.error;
    return QString();
}

// Loads a page at most once. A failed load also ends as loaded, so coming back to that page does
// not start another.
void ImageGalleryView::loadPage(int index) {
    // This reference stays valid because _pages is filled in the constructor and not resized
    // afterwards.
    Page& p = _pages[size_t(index)];
    if (p.loading || p.loaded) return;
    const item_picture::Source source = item_picture::sourceOf(*p.item);
    if (source == item_picture::Source::None) return;
    std::shared_ptr<ImageLoadLog> log;
    if (source == item_picture::Source::Remote) {
        const QString url = item_picture::addressOf(*p.item, false).value_or(QString());
        log = std::make_shared<ImageLoadLog>(url);
        p.log = log;
        logger::logd(QStringLiteral("=========加载图片 ") + url);
    }
    // Must be set before the load starts: the coroutine may finish within the call, and its
    // callback's `loading = false` would then be overwritten, leaving the ring on screen.
    p.loading = true;
    // Large enough for the window at full zoom on this screen, no larger.
    const QSize screen = (window() ? window()->size() : QSize(1200, 800)) * devicePixelRatioF() * 2;
    NetworkImageCache::Progress progress;
    if (log) {
        // The closure shares ownership of the log, so reports are still recorded after the gallery
        // is gone; only the repaint depends on the widget.
        progress = [log, self = QPointer<ImageGalleryView>(this)](qint64 received, std::optional<qint64> total) {
            log->addProgress(total, received);
            if (self) self->update();
        };
    }
    static_cast<void>(loadPreviewPicture(this, p.item, screen, false, false, std::move(progress),
                                         [this, index](const item_picture::Loaded& loaded) {
                                             Page& done = _pages[size_t(index)];
                                             done.loading = false;
                                             done.loaded = true;
                                             done.image = loaded.image;
                                             // A download error takes precedence. A null picture
                                             // without one gets an empty but present error, so
                                             // pageText still returns the general load error, just
                                             // without a detail.
                                             if (loaded.downloadError) done.error = *loaded.downloadError;
                                             else if (loaded.image.isNull()) done.error = QString();
                                             update();
                                         }));
}

// Draws the first that applies: the picture, the progress ring, the text. A picture therefore wins
// even when an error is also set.
void ImageGalleryView::paintPage(QPainter& painter, int index, const QRectF& area) const {
    const Page& p = page(index);
    if (!p.image.isNull()) {
        // An 800x400 picture in a 400x400 area fits as 400x200 and becomes 800x400 at zoom 2. It
        // grows around the area's centre, then moves by _pan.
        const QSizeF fitted = QSizeF(p.image.size()).scaled(area.size(), Qt::KeepAspectRatio) * _zoom;
        const QRectF target(area.center().x() - fitted.width() / 2 + _pan.x(),
                            area.center().y() - fitted.height() / 2 + _pan.y(), fitted.width(), fitted.height());
        painter.drawImage(target, p.image);
        return;
    }
    if (p.loading) {
        const QRectF ring(area.center().x() - 16, area.center().y() - 16, 32, 32);
        painter.setPen(QPen(QColor(255, 255, 255, 60), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
        // A quarter arc stands in until the first progress report; after that at least 8% is
        // drawn, so the arc stays visible at the start.
        double share = 0.25;
        if (p.log && !p.log->progressList().isEmpty()) share = std::max(0.08, p.log->progressList().last().ratio);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree from three o'clock, counterclockwise. 90 * 16
        // starts at the top and the minus sign runs clockwise: a share of 0.25 gives -1440, a
        // quarter turn.
        painter.drawArc(ring, 90 * 16, -int(360 * 16 * share));
        return;
    }
    const QString text = pageText(index);
    if (!text.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(base::theme().hintColor);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
    }
}

void ImageGalleryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    if (_pages.empty()) return;
    // _slide is in widths: at 800 px and 0.25 the current page starts at x = 200 and the previous
    // one at -600.
    const QRectF area = QRectF(rect()).translated(_slide * width(), 0);
    paintPage(painter, _index, area);
    // A neighbour that has not been current yet has not been loaded, so apart from the text of an
    // item without a source it shows as black.
    if (_slide > 0 && _index > 0) paintPage(painter, _index - 1, area.translated(-width(), 0));
    if (_slide < 0 && _index + 1 < count()) paintPage(painter, _index + 1, area.translated(width(), 0));
}

void ImageGalleryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pan is in pixels of the old size, so it is dropped; the zoom is kept.
    _pan = QPointF();
}

void ImageGalleryView::wheelEvent(QWheelEvent* event) {
    // An ordinary wheel notch reports 120, finer devices less. Powers make the steps add up: two
    // notches give 1.25 * 1.25 = 1.5625, and the same two back return to 1.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    setZoom(_zoom * std::pow(1.25, steps));
    event->accept();
}

void ImageGalleryView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp: animateTo(_index - 1); return;
    case Qt::Key_Right:
    case Qt::Key_PageDown: animateTo(_index + 1); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: setZoom(_zoom * 1.25); return;
    case Qt::Key_Minus: setZoom(_zoom / 1.25); return;
    case Qt::Key_0: setZoom(kMinZoom); return;
    // The base class leaves the key unaccepted, so it travels on to ImagePreviewPage, which
    // handles Escape and the save shortcut.
    default: QWidget::keyPressEvent(event);
    }
}

void ImageGalleryView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    _pressAt = event->position();
    _lastMove = event->position();
    _dragged = false;
}

void ImageGalleryView::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressAt) return;
    const QPointF delta = event->position() - _lastMove;
    _lastMove = event->position();
    // Once set, this stays set until the next press, so dragging out and back to the start does
    // not count as a tap.
    if ((event->position() - *_pressAt).manhattanLength() > QApplication::startDragDistance()) _dragged = true;
    if (_zoom > kMinZoom) {
        // Panning adds up the small moves, while the slide below is measured from the press point.
        _pan += delta;
    } else {
        _slide = (event->position().x() - _pressAt->x()) / std::max(1, width());
    }
    update();
}

// Ends a drag or starts the wait for a tap. Without a recorded press there is nothing to finish,
// which also covers the release that follows a double click.
void ImageGalleryView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressAt) return;
    const double moved = (event->position().x() - _pressAt->x()) / std::max(1, width());
    _pressAt.reset();
    if (_dragged) {
        if (_zoom <= kMinZoom) {
            // Dragging left goes forward: at 1000 px wide, a move of -200 is -0.2, beyond -0.18,
            // so the next page is chosen. At either end the target falls out of range and the page
            // slides back.
            const int target = moved < -kPreviewSwipeShare ? _index + 1 : moved > kPreviewSwipeShare ? _index - 1 : _index;
            if (target != _index && target >= 0 && target < count()) {
                setCurrentIndex(target);
                // The new page goes on from where the finger left the old one.
                _animation->stop();
                // Computed from `moved`, since setCurrentIndex has just zeroed _slide. After a
                // drag of -0.2 the next page was visible at 0.8 of the width, and it starts from
                // there.
                _animation->setStartValue(moved < 0 ? 1.0 + moved : moved - 1.0);
                _animation->setEndValue(0.0);
                _animation->start();
            } else {
                _animation->stop();
                _animation->setStartValue(_slide);
                _animation->setEndValue(0.0);
                _animation->start();
            }
        }
        return;
    }
    // A single tap closes; it waits for a possible second tap first.
    _pendingTap = true;
    QTimer::singleShot(QApplication::doubleClickInterval(), this, [this] {
        // A double click within the interval clears the flag, so it does not also close the
        // preview.
        if (!_pendingTap) return;
        _pendingTap = false;
        Q_EMIT tapped();
    });
}

void ImageGalleryView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    _pendingTap = false;
    // Qt sends the second press of a double click here instead of to mousePressEvent, and a
    // release still follows. Clearing the press point keeps that release from starting a new tap.
    _pressAt.reset();
    Q_EMIT doubleTapped(_index);
}

// --- page ---------------------------------------------------------------------

ImagePreviewPage::ImagePreviewPage(int initialIndex, QList<FileItemPtr> items, QWidget* parent)
    : QWidget(parent), _items(std::move(items)) {
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QPointer<ImagePreviewPage> self(this);
    _save = new QToolButton;
    _save->setText(S::current().common_save());
    _save->setCursor(Qt::PointingHandCursor);
    _save->setAutoRaise(true);
    _save->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; font-size: 15px;"
                                        " font-weight: 500; padding: 0 16px; min-height: 40px; }"
                                        " QToolButton:hover { background: rgba(255, 255, 255, 30); border-radius: 6px; }"));
    connect(_save, &QToolButton::clicked, this, [self] {
        if (self) static_cast<void>(self->saveCurrentImage());
    });
    ZTAppBarOptions bar;
    bar.closeIcon = base::Glyph::Close;
    bar.backgroundColor = QColor(Qt::black);
    bar.iconColor = QColor(Qt::white);
    bar.withDivider = false;
    bar.actions = {_save};
    column->addWidget(new ZTAppBar(bar, this));

    _gallery = new ImageGalleryView(_items, initialIndex, this);
    column->addWidget(_gallery, 1);
    // A single item needs no row, so _thumbnails stays null.
    if (_items.size() >= 2) {
        _thumbnails = new ImagePreviewThumbnails(_items, _gallery, this);
        column->addWidget(_thumbnails);
    }
    connect(_gallery, &ImageGalleryView::currentChanged, this, &ImagePreviewPage::onPageChanged);
    connect(_gallery, &ImageGalleryView::tapped, this, [this] { OverlayRoute::closeRouteOf(this); });
    connect(_gallery, &ImageGalleryView::doubleTapped, this, &ImagePreviewPage::openLoadLog);
    // The gallery emits nothing while it is being constructed, so the Save button's first state is
    // set by hand. This needs both _save and _gallery to exist.
    onPageChanged();
    _gallery->setFocus();
}

OverlayRoute* ImagePreviewPage::open(QWidget* context, int initialIndex, QList<FileItemPtr> items) {
    auto* page = new ImagePreviewPage(initialIndex, std::move(items));
    OverlayRoute* route = showPanelRoute(context, page, false,
                                               [](const QSize& area, QWidget*) { return QRect(QPoint(0, 0), area); });
    if (route) route->setBarrierColor(Qt::black);
    page->gallery()->setFocus();
    return route;
}

QString ImagePreviewPage::suggestedSaveName(const QDateTime& now) {
    return QStringLiteral("Zelto_") + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') +
           QString::number(now.toSecsSinceEpoch()) + QStringLiteral(".jpg");
}

void ImagePreviewPage::onPageChanged() {
    // value() returns a null pointer for an index outside the list, so an empty preview hides Save
    // instead of reading past the end.
    const FileItemPtr& item = _items.value(_gallery->currentIndex());
    _save->setVisible(item && item->isUrl());
}

void ImagePreviewPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void ImagePreviewPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        OverlayRoute::closeRouteOf(this);
        return;
    }
    // The shortcut follows the button: where Save is hidden, the key is passed on.
    if (event->matches(QKeySequence::Save) && _save->isVisible()) {
        static_cast<void>(saveCurrentImage());
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImagePreviewPage::openLoadLog(int index) {
    ZTDialogReact::Options options;
    // The log is null for pages that are not remote. The empty callback means that clearing the
    // cache leaves the picture on display as it is.
    options.content = new ImageLoadLogWidget(_gallery->page(index).log, [] {});
    options.withCancel = true;
    options.withConfirm = true;
    showDialogRoute(this, new ZTDialogReact(options), true);
}

// Fetches the image's file through the cache, asks for a target and copies the bytes unchanged.
// Every exit after the loading dialog has opened must call closeLoading.
QCoro::Task<> ImagePreviewPage::saveCurrentImage() {
    // Item and address are fixed before the wait, so a page change meanwhile does not alter what
    // is saved.
    const FileItemPtr item = _items.value(_gallery->currentIndex());
    const std::optional<QString> url = item ? item_picture::addressOf(*item, false) : std::nullopt;
    if (!url || url->isEmpty()) {
        functions::toast(QStringLiteral("Image url is empty"));
        co_return;
    }
    QPointer<ImagePreviewPage> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {}, false);
    const auto closeLoading = [&loading] {
        if (loading) loading->close();
    };
    QCoro::Task<ImageFetchResult> fetching = NetworkImageCache::instance().getSingleFile(*url);
    const ImageFetchResult fetched = co_await std::move(fetching);
    // The page may have been destroyed during the wait, so `self` is tested before window() is
    // used below.
    if (!self || !fetched.file) {
        closeLoading();
        co_return;
    }
    QFile cached(*fetched.file);
    if (!cached.open(QIODevice::ReadOnly)) {
        logger::loge(QStringLiteral("cannot read the cached image: ") + cached.errorString());
        functions::toast(S::current().image_save_failed());
        closeLoading();
        co_return;
    }
    const QByteArray bytes = cached.readAll();
    const QString name = suggestedSaveName(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()));
    const std::optional<QString> target = FileSelector::current().saveFile(window(), name);
    // Without a chosen target nothing is written and no message appears.
    if (!target) {
        closeLoading();
        co_return;
    }
    QSaveFile out(*target);
    // QSaveFile writes to a temporary file and replaces the target only on commit(). The order
    // matters: a short write skips the commit, and an existing file at the target keeps its
    // content.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit() && QFile::exists(*target)) {
        functions::toast(S::current().image_saved());
    } else {
        logger::loge(QStringLiteral("saving the image failed: ") + out.errorString());
        functions::toast(S::current().image_save_failed());
    }
    closeLoading();
}
