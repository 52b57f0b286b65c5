/*
 * Renders the application's SVG once for each size into transparent images and collects them in
 * one QIcon.
 */
#include "ui/base/app_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace AppIcon {

QIcon icon() {
    QIcon result;
    QSvgRenderer renderer(QStringLiteral(":/app/zelto.svg"));
    // A picture that cannot be loaded leaves the icon null, so callers can test `isNull`.
    if (!renderer.isValid()) return result;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

}  // namespace AppIcon
