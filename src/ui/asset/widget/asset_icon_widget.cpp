/*
 * Draws one small picture from a local path or a network address, either as a widget of fixed size
 * or through the static paint, which needs no instance and can draw with a painter that another
 * view supplies.
 */
#include "ui/asset/widget/asset_icon_widget.h"

#include <QPainter>
#include <QPointer>

#include "core/theme/theme_helper.h"
#include "ui/widget/app_icons.h"

AssetIconWidget::AssetIconWidget(QString network, QString local, QWidget* parent)
    : QWidget(parent), _network(std::move(network)), _local(std::move(local)) {
    setFixedSize(kSize, kSize);
}

QString AssetIconWidget::sourceOf(const QString& network, const QString& local) { return local.isEmpty() ? network : local; }

bool AssetIconWidget::paint(QPainter& painter, const QRectF& box, const QString& network, const QString& local, QWidget* view) {
    const QString source = sourceOf(network, local);
    if (source.isEmpty()) return false;
    const AppIcons::Resolved icon = AppIcons::resolve(source);
    if (!icon.isPicture()) return false;
    return AppIcons::paint(painter, box, icon, std::nullopt, base::theme().colorScheme.secondary,
                           [target = QPointer<QWidget>(view)] {
                               // The picture may arrive after the view is gone, so the callback
                               // holds it weakly; a null view just gets no repaint.
                               if (target) target->update();
                           });
}

void AssetIconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(rect()), _network, _local, this);
}
