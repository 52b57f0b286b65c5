/*
 * Draws one icon value as a rounded tile, as either a picture or text. isPictureAddress makes that
 * choice for the background, the size hint and the painting, so the three must keep using the same
 * test to match each other.
 */
#include "ui/widget/icon_widget.h"

#include <QPainter>
#include <QPointer>

#include "core/server_host_config.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_widget_support.h"

// The default picture stands in for a missing icon alone. An empty string is kept as it is and
// shows the smiley.
IconWidget::IconWidget(const std::optional<QString>& icon, const std::optional<QColor>& color, QWidget* parent)
    : QWidget(parent), _icon(icon.value_or(ServerHostConfig::getResUrl(QStringLiteral("cate_phone.png")))), _color(color) {
    setObjectName(QStringLiteral("IconWidget"));
}

bool IconWidget::isPictureAddress(const QString& icon) {
    // Our own pictures are drawn here; any other http value is fetched.
    return icon.startsWith(QLatin1String("http")) || AppIcons::resolve(icon).isPicture();
}

// An invalid colour counts as none and falls back to the hint colour. The full colour is kept
// under pictures, because our own are painted in white and need the contrast.
QColor IconWidget::background() const {
    const QColor color = _color && _color->isValid() ? *_color : base::theme().hintColor;
    return isPictureAddress(_icon) ? color : base::withOpacity(color, 0.15);
}

// For a picture, 40 is the 24 of the picture plus 8 of padding on both sides. A fixed size set by
// the owner, as the icon picker does, overrides this.
QSize IconWidget::sizeHint() const { return isPictureAddress(_icon) ? QSize(40, 40) : QSize(48, 48); }

void IconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(painter, QRectF(rect()), {.bgColor = background(), .cornerSize = 12});
    const QRect content = rect().adjusted(8, 8, -8, -8);
    if (isPictureAddress(_icon)) {
        QRectF picture(0, 0, 24, 24);
        // At 40 by 40 the content runs from 8 to 32, so the picture fills it exactly; in a larger
        // tile it stays 24 by 24 in the middle.
        picture.moveCenter(QRectF(content).center());
        QPointer<IconWidget> self(this);
        // Our pictures in white on the colour; a network picture as it is.
        const AppIcons::Resolved resolved = AppIcons::resolve(_icon);
        const std::optional<QColor> tint =
            resolved.kind == AppIcons::Kind::Network ? std::nullopt : std::optional<QColor>(QColor(Qt::white));
        // The callback may run after the tile is gone, hence the guarded pointer. The repaint it
        // asks for comes through here again and can then draw the picture.
        if (!AppIcons::paint(painter, picture, resolved, tint, Qt::white, [self] {
                if (self) self->update();
            })) {
            // Until it came (or when it cannot be had), a light stand-in.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 90));
            painter.drawRoundedRect(picture, 6, 6);
        }
        return;
    }
    QFont font = this->font();
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(base::theme().textMain);
    painter.drawText(content, Qt::AlignCenter, shownText());
}
