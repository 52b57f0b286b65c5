/*
 * Builds the two sheets that an image upload can show. ImageLocationSheet reads the current
 * location once from ImageHostConfig to mark one of its two painted buttons; a click on either
 * goes to choose, which stores the location and closes the route. UploadImageTipsSheet shows a
 * painted picture, a text that leads to the policy page and a confirm button that closes the route
 * and then runs the caller's action. Both are built inside the factory their static open gives to
 * openSheet, and both close themselves by looking up the route they sit in.
 */
#include "ui/common/imagepanel/image_location_sheet.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/image_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"

namespace {

// One choice of the location sheet: its text in its colour, and a check
// mark when chosen.
class LocationOptionButton final : public QPushButton {
public:
    // Being checkable, the button toggles before clicked is sent, so the handlers in
    // ImageLocationSheet pass a fixed location for each button and do not read isChecked.
    LocationOptionButton(const QString& text, QColor tint, bool chosen, QWidget* parent)
        : QPushButton(text, parent), _tint(tint) {
        setCheckable(true);
        setChecked(chosen);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(52);
        setFlat(true);
    }

protected:
    // The base class is not called, so the text, the frame, the check mark and the focus ring
    // appear only because they are drawn here.
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = base::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixels put the centre of a 1 wide pen in the middle of a pixel, which keeps the
        // border sharp. At a width of 360 the box runs from 16.5 to 343.5.
        const QRectF box = QRectF(rect()).adjusted(16.5, 4.5, -16.5, -4.5);
        painter.setPen(QPen(isChecked() ? _tint : base::withOpacity(theme.hintColor, 0.3), isChecked() ? 1.5 : 1));
        painter.setBrush(isChecked() ? base::withOpacity(_tint, 0.08) : theme.cardColor);
        painter.drawRoundedRect(box, 8, 8);
        QFont font = painter.font();
        font.setPixelSize(15);
        font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(_tint);
        // The 44 on the right keeps long text off the check mark: its circle is centred 24 from
        // the edge with radius 9, so it covers 15 to 33 and leaves 11 free.
        painter.drawText(box.adjusted(16, 0, -44, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (isChecked()) {
            const QPointF c(box.right() - 24, box.center().y());
            painter.setPen(Qt::NoPen);
            painter.setBrush(_tint);
            painter.drawEllipse(c, 9, 9);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(c + QPointF(-4, 0));
            tick.lineTo(c + QPointF(-1, 3));
            tick.lineTo(c + QPointF(4.5, -3));
            painter.drawPath(tick);
        }
        // Inset by 2 with radius 6, the ring runs parallel to the box corners of radius 8.
        if (hasFocus()) {
            painter.setPen(QPen(theme.colorScheme.secondary, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 6, 6);
        }
    }

private:
    QColor _tint;
};

// The picture above the upload tips: a framed picture under a shield.
class UploadTipsPicture final : public QWidget {
public:
    // The object name is only an identifier; no file is loaded, the picture comes from paintEvent.
    explicit UploadTipsPicture(QWidget* parent) : QWidget(parent) {
        setFixedHeight(120);
        setObjectName(QStringLiteral("assets/guide/upload_tips.svg"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = base::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        // Frame and shield are placed from the centre as one group: the frame covers -52 to 32
        // across, and the shield, centred at 34 with half width 24, covers 10 to 58. The group
        // spans -52 to 58, so it stays nearly centred at any width.
        const QRectF frame(c.x() - 52, c.y() - 36, 84, 64);
        painter.setPen(Qt::NoPen);
        painter.setBrush(base::withOpacity(theme.colorScheme.secondary, 0.12));
        painter.drawRoundedRect(frame, 10, 10);
        painter.setBrush(base::withOpacity(theme.colorScheme.secondary, 0.45));
        QPainterPath hills;
        hills.moveTo(frame.left() + 8, frame.bottom() - 8);
        hills.lineTo(frame.left() + 30, frame.top() + 26);
        hills.lineTo(frame.left() + 46, frame.top() + 42);
        hills.lineTo(frame.left() + 58, frame.top() + 32);
        hills.lineTo(frame.right() - 8, frame.bottom() - 8);
        hills.closeSubpath();
        painter.drawPath(hills);
        painter.drawEllipse(QPointF(frame.left() + 20, frame.top() + 16), 6, 6);
        QPainterPath shield;
        const QPointF s(c.x() + 34, c.y() + 10);
        // The outline starts at the top tip and runs clockwise. The left half repeats the right
        // one with x negated, so a change to one half needs the same change in the other.
        shield.moveTo(s + QPointF(0, -30));
        shield.cubicTo(s + QPointF(12, -24), s + QPointF(22, -24), s + QPointF(24, -24));
        shield.lineTo(s + QPointF(24, -2));
        shield.cubicTo(s + QPointF(24, 14), s + QPointF(10, 24), s + QPointF(0, 30));
        shield.cubicTo(s + QPointF(-10, 24), s + QPointF(-24, 14), s + QPointF(-24, -2));
        shield.lineTo(s + QPointF(-24, -24));
        shield.cubicTo(s + QPointF(-22, -24), s + QPointF(-12, -24), s + QPointF(0, -30));
        painter.setBrush(theme.colorScheme.secondary);
        painter.drawPath(shield);
        painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(s + QPointF(-9, 0));
        tick.lineTo(s + QPointF(-2, 7));
        tick.lineTo(s + QPointF(10, -6));
        painter.drawPath(tick);
    }
};

// The tips text: a tap anywhere on it opens the policy.
class UploadTipsText final : public QLabel {
public:
    UploadTipsText(std::function<void()> onTap, QWidget* parent) : QLabel(parent), _onTap(std::move(onTap)) {}

protected:
    // The label handles the release itself, so the link inside the text is only there for its
    // looks: nothing is connected to linkActivated.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (_onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

}  // namespace

ImageLocationSheet::ImageLocationSheet(QWidget* parent) : QWidget(parent) {
    const bool overseas = ImageHostConfig::isOverseas();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    column->addWidget(new SimpleSheetHeaderWidget(S::current().location_title(), std::nullopt, std::nullopt, this));
    column->addSpacing(16);
    auto* hint = new QLabel(S::current().location_hint(), this);
    hint->setWordWrap(true);
    hint->setContentsMargins(16, 0, 16, 8);
    base::followTheme(hint, [hint] { base::styleLabel(hint, base::theme().bodyMedium.size, 0, base::theme().textSubtitle); });
    column->addWidget(hint);
    _china = new LocationOptionButton(S::current().location_option_china(), QColor(0xFF25B87A), !overseas, this);
    _overseas = new LocationOptionButton(S::current().location_option_overseas(), QColor(0xFF6592FD), overseas, this);
    connect(_china, &QPushButton::clicked, this, [this] { choose(false); });
    connect(_overseas, &QPushButton::clicked, this, [this] { choose(true); });
    column->addWidget(_china);
    column->addWidget(_overseas);
}

// The location is stored before the route closes, so whoever reads it after the sheet has gone
// gets the new value.
void ImageLocationSheet::choose(bool overseas) {
    ImageHostConfig::chooseLocation(overseas);
    OverlayRoute::closeRouteOf(this);
}

OverlayRoute* ImageLocationSheet::open(QWidget* context) {
    return openSheet(context, [](QWidget*) { return new ImageLocationSheet; });
}

UploadImageTipsSheet::UploadImageTipsSheet(std::function<void()> onConfirm, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(16);
    column->addWidget(new UploadTipsPicture(this));
    auto* text = new UploadTipsText([this] { GotoHandler::openGoto(this, policyLink()); }, this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    text->setCursor(Qt::PointingHandCursor);
    // The link colour is part of the HTML, so a theme change has to build the whole text again,
    // not just the style.
    base::followTheme(text, [text] {
        const ThemeData& theme = base::theme();
        // Translations are escaped because the label reads rich text. The arg call belongs to the
        // link literal alone, so a percent sign in the tips is not taken for a placeholder.
        text->setText(S::current().upload_image_tips().toHtmlEscaped() +
                      QStringLiteral(" <a href=\"policy\" style=\"color:%1; text-decoration: underline;\">%2</a>")
                          .arg(theme.colorScheme.secondary.name(), S::current().common_see_more().toHtmlEscaped()));
        base::styleLabel(text, theme.bodyMedium.size, 0, theme.textMain);
    });
    column->addWidget(text);
    auto* confirm = new SimpleSheetConfirmButtonWidget(
        S::current().common_i_see(),
        [this, onConfirm = std::move(onConfirm)] {
            // The route is told to close before the action runs, so an action that opens another
            // route comes after this one. onConfirm is stored in this lambda, which must therefore
            // outlive the close call.
            OverlayRoute::closeRouteOf(this);
            if (onConfirm) onConfirm();
        },
        std::nullopt, this);
    _confirm = confirm->button();
    column->addWidget(confirm);
}

// The path starts with a slash, so the base address must come without one at its end. The settings
// are read at each call, so a changed base counts from the next tap.
QString UploadImageTipsSheet::policyLink() {
    return ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/other/image_policy.html");
}

OverlayRoute* UploadImageTipsSheet::open(QWidget* context, std::function<void()> onConfirm) {
    // The factory copies onConfirm into the sheet instead of moving it, so its own copy stays
    // usable.
    return openSheet(context, [onConfirm = std::move(onConfirm)](QWidget*) { return new UploadImageTipsSheet(onConfirm); });
}
