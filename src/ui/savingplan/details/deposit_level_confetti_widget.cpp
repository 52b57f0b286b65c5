/*
 * Plays a short confetti celebration behind a titled message and offers a button that closes the
 * dialog holding it. The first show event starts the clock, fires one burst and starts the frame
 * timer. From then on each tick may add a burst, moves the pieces, drops the fallen ones and asks
 * for a repaint, which reads the same particle list. New bursts end after three seconds, but the
 * timer runs on until the last piece has left, so playing() stays true a little longer than that.
 */
#include "ui/savingplan/details/deposit_level_confetti_widget.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QtMath>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kConfettiPlayMs = 3000;
constexpr int kConfettiFrameMs = 16;
constexpr double kConfettiEmissionFrequency = 0.02;  // of a second between bursts
constexpr int kConfettiPerEmission = 10;
// Pixels per tick once _emit has halved them, so a piece starts at 2.5 to 10 pixels per tick.
constexpr double kConfettiMinForce = 5, kConfettiMaxForce = 20;
constexpr double kConfettiGravity = 0.2;
// Share of the speed lost per tick. Together with gravity it sets a falling speed of 0.2 / 0.05 =
// 4 pixels per tick, and a piece thrown sideways at 10 drifts at most about 190 pixels.
constexpr double kConfettiDrag = 0.05;

double confettiBetween(double a, double b) { return a + (b - a) * QRandomGenerator::global()->generateDouble(); }

}  // namespace

DepositLevelConfettiWidget::DepositLevelConfettiWidget(const QString& text, QWidget* parent)
    : QWidget(parent), _text(text) {
    setObjectName(QStringLiteral("DepositLevelConfetti"));
    setMinimumWidth(280);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 24, 12, 12);
    column->setSpacing(0);
    auto* emoji = new QLabel(QStringLiteral("🎉"), this);
    emoji->setAlignment(Qt::AlignCenter);
    emoji->setObjectName(QStringLiteral("DepositLevelEmoji"));
    emoji->setStyleSheet(QStringLiteral("font-size: 48px; background: transparent;"));
    // this-> is needed here, because the local label already hides the method of the same name.
    auto* title = new QLabel(this->title(), this);
    title->setObjectName(QStringLiteral("DepositLevelTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    auto* body = new QLabel(this->body(), this);
    body->setObjectName(QStringLiteral("DepositLevelBody"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    auto* close = new QPushButton(S::current().common_close(), this);
    close->setObjectName(QStringLiteral("DepositLevelClose"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, [this] { OverlayRoute::closeRouteOf(this); });
    column->addWidget(emoji);
    column->addSpacing(8);
    column->addWidget(title);
    column->addSpacing(12);
    column->addWidget(body);
    column->addSpacing(24);
    column->addWidget(close);
    base::followTheme(this, [title, body, close] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, theme.titleMedium.size, 700, theme.textMain);
        base::styleLabel(body, theme.bodyMedium.size, 0, theme.textSubtitle);
        close->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 8px;"
                                            " background: transparent; color: %1; }"
                                            "QPushButton:focus { border-width: 2px; }")
                                 .arg(theme.colorScheme.secondary.name()));
    });
    // The timer is only prepared here; showEvent starts it.
    _timer.setInterval(kConfettiFrameMs);
    connect(&_timer, &QTimer::timeout, this, [this] { _step(); });
}

// "Level 2;;Well done;;go on" gives the title "Level 2" and the body "Well done;;go on". Without a
// separator the whole text is the title and the body is empty.
QString DepositLevelConfettiWidget::title() const { return _text.section(QStringLiteral(";;"), 0, 0); }

QString DepositLevelConfettiWidget::body() const { return _text.section(QStringLiteral(";;"), 1); }

void DepositLevelConfettiWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A valid clock means the burst has been started before, so hiding and showing the widget
    // again does not replay it.
    if (_clock.isValid()) return;
    _clock.start();
    _emit();
    _timer.start();
}

void DepositLevelConfettiWidget::_emit() {
    static const QColor colors[] = {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green), QColor(Qt::yellow),
                                    QColor::fromRgba(0xFFF4673C)};
    // The width is read at each burst, so the origin stays centred if the widget is resized.
    const QPointF origin(width() / 2.0, 56);
    for (int i = 0; i < kConfettiPerEmission; ++i) {
        Particle p;
        p.position = origin;
        const double angle = confettiBetween(0, 2 * M_PI);
        const double force = confettiBetween(kConfettiMinForce, kConfettiMaxForce);
        p.velocity = QPointF(std::cos(angle), std::sin(angle)) * force * 0.5;
        p.size = QSizeF(confettiBetween(20, 30) / 2.5, confettiBetween(10, 15) / 2.5);
        // The bound must match the number of entries in colors.
        p.color = colors[QRandomGenerator::global()->bounded(5)];
        p.angle = confettiBetween(0, 360);
        p.spin = confettiBetween(-12, 12);
        _particles.append(p);
    }
}

void DepositLevelConfettiWidget::_step() {
    const bool emitting = _clock.elapsed() < kConfettiPlayMs;
    _sinceEmission += kConfettiFrameMs / 1000.0;
    // The threshold is 0.02 * 10 = 0.2 seconds, counted in ticks of 0.016 and not by the clock: 12
    // ticks make 0.192, so the 13th fires the burst.
    if (emitting && _sinceEmission >= kConfettiEmissionFrequency * 10) {
        _sinceEmission = 0;
        _emit();
    }
    for (Particle& p : _particles) {
        p.velocity = p.velocity * (1 - kConfettiDrag) + QPointF(0, kConfettiGravity);
        p.position += p.velocity;
        p.angle += p.spin;
    }
    // The 20 spare pixels exceed half a piece's diagonal (under 7), so none vanishes while still
    // in sight. Pieces beyond the top or the sides are kept, as gravity brings them below the
    // bottom in the end.
    _particles.removeIf([this](const Particle& p) { return p.position.y() > height() + 20; });
    if (!emitting && _particles.isEmpty()) _timer.stop();
    // Also needed on the tick that stops the timer, to wipe the last pieces.
    update();
}

// Qt paints child widgets after their parent, so the pieces pass behind the labels and the button.
void DepositLevelConfettiWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Particle& p : _particles) {
        painter.save();
        painter.translate(p.position);
        painter.rotate(p.angle);
        painter.setBrush(p.color);
        painter.drawRect(QRectF(-p.size.width() / 2, -p.size.height() / 2, p.size.width(), p.size.height()));
        painter.restore();
    }
}

void DepositLevelConfettiWidget::showAlert(QWidget* context, const QString& text) {
    ZTDialogReact::Options options;
    options.content = new DepositLevelConfettiWidget(text);
    // The widget's own layout brings its margins, so the dialog adds none.
    options.contentPadding = QMargins(0, 0, 0, 0);
    showDialogRoute(context, new ZTDialogReact(std::move(options)), true);
}
