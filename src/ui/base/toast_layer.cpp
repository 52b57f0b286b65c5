/*
 * Shows one toast at a time and removes it after a delay. A request enters through show, which
 * builds a bubble, places it and schedules fadeOut; fadeOut then schedules the removal. Both waits
 * share _pendingWait, where 0 means none is running, and both carry the generation of their toast,
 * so a late one cannot touch a newer toast. The layer is repositioned with its toast on each
 * resize.
 */
#include "ui/base/toast_layer.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

#include "core/platform/delays.h"
#include <QPainter>
#include <QPainterPath>

namespace {

// The toast itself: its text on a rounded background of its own colour.
class ToastBubble final : public QLabel {
public:
    ToastBubble(const QString& text, QColor background, int radius, int padding, QWidget* parent)
        : QLabel(text, parent), _background(std::move(background)), _radius(radius) {
        // Server messages are shown as they are, never as markup.
        setTextFormat(Qt::PlainText);
        setContentsMargins(padding, padding, padding, padding);
        setAttribute(Qt::WA_TranslucentBackground);
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        setPalette(colours);
        QFont face = font();
        face.setPixelSize(14);
        setFont(face);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner braces end this painter before QLabel's paintEvent opens its own, as a
            // widget allows only one active painter at a time. The background has to come first so
            // the text lands on top.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), _radius, _radius);
            painter.fillPath(path, _background);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor _background;
    int _radius;
};

}  // namespace

ToastLayer::ToastLayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZeltoToastLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

ToastLayer::~ToastLayer() {
    // Uninstalls only itself: if another sink has been installed since, that one stays.
    if (ToastSink::current() == this) ToastSink::install(nullptr);
    if (_pendingWait) Delays::current().cancel(_pendingWait);
}

void ToastLayer::installAsSink() { ToastSink::install(this); }

QLabel* ToastLayer::currentToast() const { return _toast; }

QString ToastLayer::currentText() const { return _toast ? _toast->text() : QString(); }

void ToastLayer::show(const ToastRequest& request) {
    if (_toast) _toast->deleteLater();
    if (_pendingWait) Delays::current().cancel(_pendingWait);
    // Waits of earlier toasts hold a smaller number and return without effect when they compare
    // it.
    const quint64 generation = ++_generation;

    const QColor background = request.background.isValid() ? request.background : QColor::fromRgba(0xDD000000);
    // A radius of 0 or less falls back to 10, whereas a padding of 0 is honoured because only a
    // missing value becomes 12.
    const int radius = request.cornerRadius > 0 ? request.cornerRadius : 10;
    const int padding = request.padding.value_or(12);
    auto* label = new ToastBubble(request.text, background, radius, padding, this);
    label->setObjectName(QStringLiteral("ZeltoToast"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Under a right-to-left layout Qt would mirror AlignLeft; fixing the direction keeps the text
    // at the left.
    label->setLayoutDirection(Qt::LeftToRight);
    auto* opacity = new QGraphicsOpacityEffect(label);
    opacity->setOpacity(_animated ? 0.0 : 1.0);
    label->setGraphicsEffect(opacity);
    _toast = label;
    _gravity = request.gravity;
    place();
    label->show();
    raise();

    if (_animated) {
        // Parented to the label, so replacing the toast in mid-fade also ends its animation.
        auto* fadeIn = new QPropertyAnimation(opacity, "opacity", label);
        fadeIn->setDuration(kFadeMs);
        fadeIn->setStartValue(0.0);
        fadeIn->setEndValue(1.0);
        fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    }

    const int duration = std::max(0, request.durationMs);
    // The fade-in is added to the requested time: for 2000 ms an animated toast starts fading out
    // at 2250 ms and is removed about 250 ms later. A negative duration counts as 0.
    _pendingWait = Delays::current().after((_animated ? kFadeMs : 0) + duration, this, [this, generation] { fadeOut(generation); });
}

void ToastLayer::fadeOut(quint64 generation) {
    if (generation != _generation || !_toast) return;
    // This wait has just fired, so its id is cleared before the next one is stored.
    _pendingWait = 0;
    QLabel* label = _toast;
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
    if (opacity && _animated) {
        auto* fade = new QPropertyAnimation(opacity, "opacity", label);
        fade->setDuration(kFadeMs);
        // Starts from the present opacity rather than 1.0, so there is no jump if the fade-in has
        // not quite finished.
        fade->setStartValue(opacity->opacity());
        fade->setEndValue(0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    _pendingWait = Delays::current().after(_animated ? kFadeMs : 0, this, [this, generation] {
        if (generation != _generation || !_toast) return;
        _pendingWait = 0;
        _toast->deleteLater();
        _toast = nullptr;
    });
}

void ToastLayer::place() {
    if (!_toast) return;
    // Leaves 24 pixels at each side, but never goes below 80: a layer 400 wide allows 352, one 100
    // wide still allows 80.
    const int maxWidth = std::max(80, width() - 48);
    _toast->setMaximumWidth(maxWidth);
    // As wide as the text's longest line, at most the window less its
    // margins, then as high as the lines need at that width. A word-wrapped
    // label's own size hint would try narrower widths first and break a
    // text that fits on one line.
    _toast->ensurePolished();
    const QFontMetrics metrics(_toast->font());
    int widest = 0;
    for (const QString& line : _toast->text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QMargins margins = _toast->contentsMargins();
    // One pixel over the advance, so that a line that just fits is not wrapped.
    const int boxWidth = std::min(maxWidth, widest + margins.left() + margins.right() + 1);
    const QSize hint(boxWidth, _toast->heightForWidth(boxWidth));
    // Centred unless a gravity matches below; an unset gravity equals neither and stays centred.
    // In a layer 800 high, a toast 40 high sits at 380, at 64 for Top and at 696 for Bottom.
    int y = (height() - hint.height()) / 2;
    if (_gravity == ToastGravity::Top) y = 64;
    else if (_gravity == ToastGravity::Bottom) y = height() - hint.height() - 64;
    _toast->setGeometry((width() - hint.width()) / 2, y, hint.width(), hint.height());
}

void ToastLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}
