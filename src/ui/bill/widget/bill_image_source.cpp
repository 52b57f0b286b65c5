/*
 * Resolves bill image keys to addresses, supplies their pictures and shows them in square widgets.
 * A widget holds only the address and asks the current source for the picture on every paint, so a
 * source installed later is used from the next paint on. Until one is installed, a shared default
 * draws a small landscape instead. The builder at the end joins the parts: key to small address,
 * address to widget, tap to image index.
 */
#include "ui/bill/widget/bill_image_source.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>

#include "bean/bill.h"
#include "core/host_settings.h"
#include "core/theme/theme_helper.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/placeholder_page.h"

namespace {

BillImageSource* installedBillImageSource = nullptr;

}  // namespace

// The default is created on the first call and lives until the program ends, so the reference is
// valid even with nothing installed. An installed source is only borrowed and has to stay alive
// until another one or nullptr replaces it.
BillImageSource& BillImageSource::current() {
    static BillImageSource standIn;
    return installedBillImageSource ? *installedBillImageSource : standIn;
}

void BillImageSource::install(BillImageSource* source) { installedBillImageSource = source; }

std::optional<QString> BillImageSource::imageUrl(const std::optional<QString>& key, bool smallImage) {
    std::optional<QString> url = Bill::getImageUrls(key, smallImage);
    const QString builtIn = Bill::billImageHost();
    // Only an address built from a bare key on the built-in host moves to the configured host. A
    // key that is already a full address keeps its own host. The part after the host is kept as it
    // is: with a host of 20 characters, mid(20) is what gets appended.
    if (url && !key->startsWith(QStringLiteral("http")) && url->startsWith(builtIn))
        url = HostSettings::current().billImageHost + url->mid(builtIn.size());
    return url;
}

QPixmap BillImageSource::placeholderPicture(const QSize& size) {
    static QHash<quint64, QPixmap> cache;
    // Width sits in the upper 32 bits and height in the lower, so 96x64 and 64x96 get separate
    // cache entries.
    const quint64 key = (quint64(size.width()) << 32) | quint64(size.height());
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    // An empty size still gives a 1x1 pixmap, since a painter can't open on a null one.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(QColor(0x9e, 0xa7, 0xb3));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = pm.width(), h = pm.height();
    QPainterPath hills;
    hills.moveTo(0, h * 0.8);
    hills.lineTo(w * 0.35, h * 0.45);
    hills.lineTo(w * 0.55, h * 0.65);
    hills.lineTo(w * 0.75, h * 0.5);
    hills.lineTo(w, h * 0.75);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    hills.closeSubpath();
    p.fillPath(hills, QColor(0xe8, 0xec, 0xf1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xd0, 0x6f));
    p.drawEllipse(QPointF(w * 0.72, h * 0.28), w * 0.11, w * 0.11);
    // Painting has to finish before the pixmap is copied into the cache and returned.
    p.end();
    cache.insert(key, pm);
    return pm;
}

QPixmap BillImageSource::thumbnail(const QString& url, const QSize& size, std::function<void()> onLoaded) {
    Q_UNUSED(url);
    Q_UNUSED(onLoaded);
    // The drawn picture is ready at once, so there is no later load for onLoaded to report.
    return placeholderPicture(size);
}

void BillImageSource::openPreview(QWidget* context, const QStringList& urls, int index) {
    if (!context) return;
    gotoPage(context, new PlaceholderPage(app_pages::placeholderName(
                                QStringLiteral("ImagePreviewPage"),
                                QStringLiteral("%1 images, from %2").arg(urls.size()).arg(index))));
}

CommonImageWidget::CommonImageWidget(const QString& url, int size, int radius, int marginRight, QWidget* parent)
    : QWidget(parent), _url(url), _size(size), _radius(radius) {
    // The margin belongs to the widget's width but stays unpainted: size 40 with margin 2 gives
    // 42x40.
    setFixedSize(size + marginRight, size);
}

void CommonImageWidget::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    // An empty function switches tapping off again and takes the widget out of the Tab order.
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(_onTap ? Qt::TabFocus : Qt::NoFocus);
}

void CommonImageWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, _size, _size);
    QPainterPath clip;
    clip.addRoundedRect(box, _radius, _radius);
    p.setClipPath(clip);
    // The source works in device pixels: size 40 at a ratio of 1.5 asks for 60x60, which is then
    // drawn into the 40x40 box.
    const int px = qRound(_size * devicePixelRatioF());
    // A load may end after the widget is deleted; the guarded pointer is null by then and the
    // repaint is skipped.
    QPointer<CommonImageWidget> self(this);
    const QPixmap pm = BillImageSource::current().thumbnail(_url, QSize(px, px), [self] {
        if (self) self->update();
    });
    const QColor hint = base::theme().hintColor;
    if (pm.isNull()) p.fillRect(box, QColor(hint.red(), hint.green(), hint.blue(), 50));
    else p.drawPixmap(box.toRect(), pm);
    if (hasFocus()) {
        // The rounded clip would cut into the focus ring. The inset of 1 keeps the 2 wide pen
        // inside the box.
        p.setClipping(false);
        p.setPen(QPen(base::theme().colorScheme.secondary, 2));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), _radius, _radius);
    }
}

void CommonImageWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
}

void CommonImageWidget::keyPressEvent(QKeyEvent* event) {
    if (_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

CommonImageWidget* buildBillImageItem(const QString& key, int size, int radius, int index, int marginRight,
                                      std::function<void(int)> onTap) {
    auto* w = new CommonImageWidget(BillImageSource::imageUrl(key, true).value_or(QString()), size, radius, marginRight);
    if (onTap) w->setOnTap([onTap, index] { onTap(index); });
    return w;
}
