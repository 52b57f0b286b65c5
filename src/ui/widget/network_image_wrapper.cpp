#include "ui/widget/network_image_wrapper.h"

#include <QPainter>

#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

NetworkImageWrapper::NetworkImageWrapper(const QString& address, const QSize& size, QWidget* parent)
    : QWidget(parent), _address(address), _size(size) {
    setObjectName(QStringLiteral("NetworkImageWrapper"));
    setFixedSize(size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NetworkImageWrapper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (base::hasAssetPicture(_address)) {
        painter.drawPixmap(0, 0, base::assetPicture(_address, _size));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::withOpacity(base::theme().hintColor, 0.2));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
