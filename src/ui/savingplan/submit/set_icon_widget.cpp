/*
 * Paints a rounded tile around a picture, a text or a smiley. contentOf makes that choice from the
 * icon, and both sizeHint and paintEvent follow it, so the size and the drawing agree. setIcon
 * replaces icon and colour together.
 */
#include "ui/savingplan/submit/set_icon_widget.h"

#include <QPainter>
#include <QPointer>

#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/icon_widget.h"
#include "ui/widget/zt_widget_support.h"

SetIconWidget::SetIconWidget(const std::optional<QString>& icon, const std::optional<QColor>& color, int padding,
                             QWidget* parent)
    : QWidget(parent), _icon(icon), _color(color), _padding(padding) {
    setObjectName(QStringLiteral("SetIconWidget"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SetIconWidget::setIcon(const std::optional<QString>& icon, const std::optional<QColor>& color) {
    _icon = icon;
    _color = color;
    // The size hint depends on the kind of content, and the fixed size policy makes the layout
    // follow it.
    updateGeometry();
    update();
}

// The order of the tests counts: a missing icon and an empty one are different cases, and only a
// text that is not empty is tested as an address.
SetIconWidget::Content SetIconWidget::contentOf(const std::optional<QString>& icon) {
    if (!icon) return Content::defaultPicture;
    if (icon->isEmpty()) return Content::smiley;
    return IconWidget::isPictureAddress(*icon) ? Content::picture : Content::text;
}

QString SetIconWidget::pictureAddress() const {
    return _icon ? *_icon : ServerHostConfig::getResUrl(QStringLiteral("cate_phone.png"));
}

// An invalid colour is treated like a missing one.
QColor SetIconWidget::background() const {
    if (_color && _color->isValid()) return base::withOpacity(*_color, 0.15);
    return base::withOpacity(base::theme().hintColor, 0.40);
}

// With a padding of 12 a smiley gives 32 + 24 = 56, a text 54 and a picture 48.
QSize SetIconWidget::sizeHint() const {
    const int inner = content() == Content::smiley ? 32 : content() == Content::text ? 30 : 24;
    return QSize(inner + 2 * _padding, inner + 2 * _padding);
}

void SetIconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    base::paintCardBg(painter, QRectF(rect()), {.bgColor = background(), .cornerSize = 12});
    const QRectF content = QRectF(rect()).adjusted(_padding, _padding, -_padding, -_padding);
    const QColor ink = _color && _color->isValid() ? *_color : base::theme().hintColor;
    switch (this->content()) {
    case Content::defaultPicture:
    case Content::picture: {
        QRectF picture(0, 0, 24, 24);
        picture.moveCenter(content.center());
        QPointer<SetIconWidget> self(this);
        // When paint returns false, a faint rounded square stands in; the callback asks for a
        // repaint if the tile still exists.
        if (!AppIcons::paint(painter, picture, AppIcons::resolve(pictureAddress()), ink, ink, [self] {
                if (self) self->update();
            })) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(base::withOpacity(ink, 0.35));
            painter.drawRoundedRect(picture, 6, 6);
        }
        break;
    }
    case Content::text:
    case Content::smiley: {
        QFont font = this->font();
        font.setPixelSize(24);
        painter.setFont(font);
        painter.setPen(base::theme().textMain);
        // _icon has a value here, because a missing icon went to defaultPicture above.
        painter.drawText(content, Qt::AlignCenter, _icon->isEmpty() ? QStringLiteral("😊") : *_icon);
        break;
    }
    }
}
