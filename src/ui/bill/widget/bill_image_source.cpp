#include "ui/bill/widget/bill_image_source.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "bean/bill.h"
#include "core/host_settings.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/placeholder_page.h"

namespace {

BillImageSource* installedBillImageSource = nullptr;

}  // namespace

BillImageSource& BillImageSource::current() {
    static BillImageSource standIn;
    return installedBillImageSource ? *installedBillImageSource : standIn;
}

void BillImageSource::install(BillImageSource* source) { installedBillImageSource = source; }

std::optional<QString> BillImageSource::imageUrl(const std::optional<QString>& key, bool smallImage) {
    std::optional<QString> url = Bill::getImageUrls(key, smallImage);
    const QString builtIn = Bill::billImageHost();
    if (url && !key->startsWith(QStringLiteral("http")) && url->startsWith(builtIn))
        url = HostSettings::current().billImageHost + url->mid(builtIn.size());
    return url;
}

QPixmap BillImageSource::placeholderPicture(const QSize& size) {
    static QHash<quint64, QPixmap> cache;
    const quint64 key = (quint64(size.width()) << 32) | quint64(size.height());
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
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
    p.end();
    cache.insert(key, pm);
    return pm;
}

QPixmap BillImageSource::thumbnail(const QString& url, const QSize& size, std::function<void()> onLoaded) {
    Q_UNUSED(url);
    Q_UNUSED(onLoaded);
    return placeholderPicture(size);
}

void BillImageSource::openPreview(QWidget* context, const QStringList& urls, int index) {
    if (!context) return;
    gotoPage(context, new PlaceholderPage(app_pages::placeholderName(
                                QStringLiteral("ImagePreviewPage"),
                                QStringLiteral("%1 images, from %2").arg(urls.size()).arg(index))));
}
