#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

class QLabel;

// The congratulation of a level: a burst of paper confetti over the party
// emoji, the title and the body ("title;;body"), and a "Close" button.
// The burst plays for 3 seconds and then stops; nothing loops.
class DepositLevelConfettiWidget : public QWidget {
    Q_OBJECT
public:
    explicit DepositLevelConfettiWidget(const QString& text, QWidget* parent = nullptr);

    QString title() const;
    QString body() const;
    int particleCount() const { return int(_particles.size()); }
    bool playing() const { return _timer.isActive(); }
    // Shows the text as a dialog over the context.
    static void showAlert(QWidget* context, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Particle {
        QPointF position;
        QPointF velocity;
        QSizeF size;
        QColor color;
        double angle = 0;
        double spin = 0;
    };
    void _step();
    void _emit();

    QString _text;
    QList<Particle> _particles;
    QTimer _timer;
    QElapsedTimer _clock;
    double _sinceEmission = 0;
};
