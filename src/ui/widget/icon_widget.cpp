#include "ui/widget/icon_widget.h"

#include <QPainter>

#include "core/server_host_config.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/zt_widget_support.h"

IconWidget::IconWidget(const std::optional<QString>& icon, const std::optional<QColor>& color, QWidget* parent)
    : QWidget(parent), _icon(icon.value_or(ServerHostConfig::getResUrl(QStringLiteral("cate_phone.png")))), _color(color) {
    setObjectName(QStringLiteral("IconWidget"));
}

QColor IconWidget::background() const {
    const QColor color = _color && _color->isValid() ? *_color : base::theme().hintColor;
    return isPictureAddress(_icon) ? color : base::withOpacity(color, 0.15);
}

QSize IconWidget::sizeHint() const { return isPictureAddress(_icon) ? QSize(40, 40) : QSize(48, 48); }

void IconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(painter, QRectF(rect()), {.bgColor = background(), .cornerSize = 12});
    const QRect content = rect().adjusted(8, 8, -8, -8);
    if (isPictureAddress(_icon)) {
        // The picture itself is fetched by the picture cache; until then a
        // light placeholder of its 24 by 24 place.
        QRect picture(0, 0, 24, 24);
        picture.moveCenter(content.center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 90));
        painter.drawRoundedRect(picture, 6, 6);
        return;
    }
    QFont font = this->font();
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(base::theme().textMain);
    painter.drawText(content, Qt::AlignCenter, shownText());
}
