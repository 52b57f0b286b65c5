/*
 * Builds a rounded dialog frame, works out where it belongs in a window and keeps its look in step
 * with language and palette changes. The constructor either adopts the caller's content as the
 * body or stacks title, message and buttons into one. placeIn() only calculates a rectangle from
 * the body's size wishes and the window limits; applying it is up to the caller. Both buttons
 * close their route through OverlayRoute before running the caller's action. Background, mask and
 * edge line share one radius, and the edge widget is kept above the body on each resize.
 */
#include "ui/widget/zt_dialog_react.h"

#include <QBitmap>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/overlay_route.h"

namespace {

const int kZtDialogMinWidth = 280;

// Replaces the colour's alpha instead of multiplying it, so a colour that was already translucent
// ends up at exactly this opacity.
QColor ztDialogAlpha(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

// The style sheet wants vertical padding before horizontal, hence padV is filled in first: 16 and
// 6 become "6px 16px". The colours are written in as fixed values, so the button has to be styled
// again when the theme changes. The pressed shade is the same background, darkened.
void styleZtActionButton(QPushButton* button, const QColor& background, const QColor& textColor, int padH, int padV) {
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: %3px %4px; }"
                                         "QPushButton:pressed { background: %5; }")
                              .arg(ThemeStyle::css(background), ThemeStyle::css(textColor))
                              .arg(padV)
                              .arg(padH)
                              .arg(ThemeStyle::css(background.darker(115))));
}

// Used by the edge line, the mask and the background alike; with different values the line would
// leave the corner of the shape.
const int kZtDialogRadius = 12;

// The hairline round the dialog, drawn over its content: a page shown as a
// dialog fills its whole rectangle, and on the dimmed dark window nothing
// else would mark where it ends.
class ZtDialogEdge : public QWidget {
public:
    explicit ZtDialogEdge(QWidget* parent) : QWidget(parent) {
        // The edge covers the whole dialog, so without this it would take the clicks meant for the
        // content below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = base::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.isDark ? ztDialogAlpha(Qt::white, 0.14) : ztDialogAlpha(Qt::black, 0.08), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kZtDialogRadius, kZtDialogRadius);
    }
};

}  // namespace

ZTDialogReact::ZTDialogReact(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("ZTDialogReact"));
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(_options.contentPadding.value_or(QMargins(24, 20, 24, 20)));
    frame->setSpacing(0);

    // The edge stays out of the layout; resizeEvent() gives it its size and lifts it over the
    // body, which is added after it.
    _edge = new ZtDialogEdge(this);
    // With content the constructor ends here, so title and buttons stay null. The code that
    // updates them later checks for that.
    if (_options.content) {
        _body = _options.content;
        _body->setParent(this);
        frame->addWidget(_body);
        return;
    }

    _body = new QWidget(this);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_options.titleWidget) {
        column->addWidget(_options.titleWidget, 0, Qt::AlignHCenter);
    } else {
        _title = new QLabel(_body);
        _title->setObjectName(QStringLiteral("ZTDialogTitle"));
        QFont bold = _title->font();
        bold.setWeight(QFont::Bold);
        _title->setFont(bold);
        _title->setWordWrap(true);
        _title->setAlignment(Qt::AlignCenter);
        column->addWidget(_title, 0, Qt::AlignHCenter);
    }
    column->addSpacing(12);
    if (_options.messageWidget) {
        column->addWidget(_options.messageWidget);
    } else if (_options.message) {
        auto* message = new QLabel(*_options.message, _body);
        message->setObjectName(QStringLiteral("ZTDialogMessage"));
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(message);
    }
    if (_options.withCancel || _options.withConfirm) {
        column->addSpacing(24);
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (_options.withCancel) {
            _cancel = buildCancelButton(this, _options.cancelText, _options.onCancel);
            row->addWidget(_cancel, 1);
        }
        if (_options.withCancel && _options.withConfirm) row->addSpacing(12);
        if (_options.withConfirm) {
            const QColor color = _options.confirmColor.value_or(base::theme().colorScheme.secondary);
            // The button gets neither text nor action here: the text is set at the end of the
            // constructor, and the handler below reads the action at the time of the click.
            _confirm = buildActionButton(QString(), color, Qt::white, {}, this);
            connect(_confirm, &QPushButton::clicked, this, [this] {
                // Close first, then run the caller's action.
                const auto onConfirm = _options.onConfirm;
                // The action was copied to the stack above, so it can still be called if closing
                // the route destroys this dialog and its options.
                OverlayRoute::closeRouteOf(this);
                if (onConfirm) onConfirm();
            });
            row->addWidget(_confirm, 1);
            // Enter in a field of the caller's view confirms, as a click
            // would (a validator that does not accept the text holds it
            // back); queued, so the field's key press ends before the route
            // closes.
            if (_options.messageWidget) {
                QList<QLineEdit*> fields = _options.messageWidget->findChildren<QLineEdit*>();
                // findChildren() looks only below the widget, so a message widget that is itself a
                // line edit has to be added by hand.
                if (auto* own = qobject_cast<QLineEdit*>(_options.messageWidget)) fields.prepend(own);
                for (QLineEdit* field : fields)
                    connect(field, &QLineEdit::returnPressed, _confirm, &QPushButton::click, Qt::QueuedConnection);
            }
        }
        // Adding the row to the column also moves the buttons, until now children of the dialog,
        // under the body, whose layout then measures them.
        column->addLayout(row);
    }
    frame->addWidget(_body);
    const S& s = S::current();
    if (_title) _title->setText(_options.title.value_or(s.common_tips()));
    if (_cancel) _cancel->setText(_options.cancelText.value_or(s.common_cancel()));
    if (_confirm) _confirm->setText(_options.confirmText.value_or(s.common_confirm()));
}

// An empty `onTap` connects nothing, which lets callers attach their own click handler, as both
// dialog buttons do. Auto-default is off so that Enter in a surrounding QDialog does not pick this
// button by itself.
QPushButton* ZTDialogReact::buildActionButton(const QString& text, const QColor& background, const QColor& textColor,
                                              std::function<void()> onTap, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    styleZtActionButton(button, background, textColor, 16, 6);
    if (onTap) QObject::connect(button, &QPushButton::clicked, button, [onTap = std::move(onTap)] { onTap(); });
    return button;
}

QPushButton* ZTDialogReact::buildCancelButton(QWidget* context, const std::optional<QString>& text,
                                              std::function<void()> onTap) {
    const QColor hint = base::theme().hintColor;
    // changeEvent() repeats these colours and paddings when the palette changes, so the two places
    // must be altered together.
    auto* button = buildActionButton(text.value_or(S::current().common_cancel()), ztDialogAlpha(hint, 0.1), hint, {}, context);
    button->setObjectName(QStringLiteral("ZTDialogCancel"));
    QPointer<QWidget> guard(context);
    QObject::connect(button, &QPushButton::clicked, button, [button, onTap = std::move(onTap)] {
        OverlayRoute::closeRouteOf(button);
        if (onTap) onTap();
    });
    return button;
}

QMargins ZTDialogReact::defaultInsetPadding(const QSizeF& window) {
    return Responsive::isSmallPhone(window) ? QMargins(24, 24, 24, 24) : QMargins(40, 24, 40, 24);
}

// An area of 1000 by 800 allows a body of 400 by 600. A height of 0 gives no usable limit, so
// QWIDGETSIZE_MAX stands for unlimited.
QSize ZTDialogReact::bodyLimit(const QSize& area) {
    const int width = static_cast<int>(area.width() * 0.4);
    const int height = static_cast<int>(area.height() * 0.75);
    return QSize(width, height > 0 ? height : QWIDGETSIZE_MAX);
}

// Settles the width first, then the height for that width, and centres the result. With the
// default padding, insets of 40 and 24, buttons and a body 150 high, an area of 1000 by 800 gives
// a body width of 400, a frame of 448 by 190 and its corner at 276, 305.
QRect ZTDialogReact::placeIn(const QSize& area) const {
    const QMargins inset = _options.insetPadding.value_or(defaultInsetPadding(QSizeF(area)));
    const QMargins pad = layout()->contentsMargins();
    const int padH = pad.left() + pad.right();
    const int padV = pad.top() + pad.bottom();
    const QSize limit = bodyLimit(area);
    const int maxFrameW = std::max(0, area.width() - inset.left() - inset.right());
    const int maxFrameH = std::max(0, area.height() - inset.top() - inset.bottom());

    // A body's own minimum size wins over the width and height limits; only
    // the window's edges bound it.
    const QSize least = _body->minimumSize();
    // With a button the body takes the full width limit, so the dialog's width does not depend on
    // its text; otherwise it takes its own hint up to that limit.
    const bool fillsWidth = _cancel || _confirm;
    int bodyW = fillsWidth ? limit.width() : std::min(_body->sizeHint().width(), limit.width());
    bodyW = std::max(bodyW, least.width());
    // The minimum of 280 may exceed the width limit, but the window less its insets has the last
    // word.
    int frameW = std::min(std::max(kZtDialogMinWidth, bodyW + padH), maxFrameW);
    // The clamps may have changed the frame, so the body's width is derived again before the
    // height is asked for. A body wish of 100 with 48 of padding is raised to a frame of 280,
    // which leaves 232.
    bodyW = std::max(0, frameW - padH);
    int bodyH = _body->hasHeightForWidth() ? _body->heightForWidth(bodyW) : _body->sizeHint().height();
    // Wrapped text grows taller as it gets narrower, so a layout that knows this is asked for its
    // height at the final width.
    if (_body->layout() && _body->layout()->hasHeightForWidth()) bodyH = _body->layout()->totalHeightForWidth(bodyW);
    bodyH = std::min(std::max(bodyH, _body->minimumSizeHint().height()), limit.height());
    // This comes after the cap on purpose: an explicit minimum height may go beyond the 75 %
    // limit.
    bodyH = std::max(bodyH, least.height());
    const int frameH = std::min(bodyH + padV, maxFrameH);
    return QRect((area.width() - frameW) / 2, (area.height() - frameH) / 2, frameW, frameH);
}

void ZTDialogReact::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Content that reaches the edges keeps to the round corners.
    QBitmap shape(size());
    // A new bitmap holds undefined bits, so it is cleared first; color0 is cut away and color1
    // stays visible.
    shape.fill(Qt::color0);
    {
        // The inner block ends the painter before the bitmap is used as the mask.
        QPainter painter(&shape);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(QRect(QPoint(), size()), kZtDialogRadius, kZtDialogRadius);
    }
    setMask(shape);
    _edge->setGeometry(rect());
    _edge->raise();
}

void ZTDialogReact::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kZtDialogRadius, kZtDialogRadius);
    painter.fillPath(path, base::theme().dialogBackground);
}

void ZTDialogReact::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (event->type() == QEvent::PaletteChange) {
        const ThemeData& theme = base::theme();
        // The colours are baked into the style sheets, so a palette change reaches the buttons
        // only by styling them again. A confirm colour chosen by the caller is left alone.
        if (_cancel) styleZtActionButton(_cancel, ztDialogAlpha(theme.hintColor, 0.1), theme.hintColor, 16, 6);
        if (_confirm && !_options.confirmColor) styleZtActionButton(_confirm, theme.colorScheme.secondary, Qt::white, 16, 6);
        update();
    }
    QWidget::changeEvent(event);
}

void ZTDialogReact::retranslate() {
    // Only the dialog's own default texts: a text the caller gave has been
    // put into the new language where it is a catalog text, and setting the
    // given one again would bring the old language back.
    const S& s = S::current();
    if (_title && !_options.title) _title->setText(s.common_tips());
    if (_cancel && !_options.cancelText) _cancel->setText(s.common_cancel());
    if (_confirm && !_options.confirmText) _confirm->setText(s.common_confirm());
}
