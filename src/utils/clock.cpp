/*
 * Supplies time and random numbers through replaceable functions held in function-local statics,
 * falling back to Qt when none is set. fillSecure ignores the replacement and draws from the
 * system generator.
 */
#include "utils/clock.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

std::function<qint64()>& clockOverride() {
    static std::function<qint64()> fn;
    return fn;
}

std::function<quint32(quint32)>& randomOverride() {
    static std::function<quint32(quint32)> fn;
    return fn;
}

}  // namespace

namespace zelto::clock {

qint64 nowMs() {
    if (const auto& fn = clockOverride()) return fn();
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 nowSeconds() {
    const qint64 ms = nowMs();
    // Rounds down on both sides of the epoch, where plain division would round towards zero: 1999
    // ms gives 1, and -1 ms gives -(1000 / 1000) = -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

void setForTests(std::function<qint64()> nowMsFn) { clockOverride() = std::move(nowMsFn); }

}  // namespace zelto::clock

namespace zelto::random {

quint32 below(quint32 bound) {
    // An empty range yields 0 before any replacement is asked.
    if (bound == 0) return 0;
    if (const auto& fn = randomOverride()) return fn(bound);
    return QRandomGenerator::global()->bounded(bound);
}

void fillSecure(void* buffer, qsizetype size) {
    auto* out = static_cast<unsigned char*>(buffer);
    QRandomGenerator* system = QRandomGenerator::system();
    for (qsizetype i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(system->generate() & 0xff);
}

void setForTests(std::function<quint32(quint32)> belowFn) { randomOverride() = std::move(belowFn); }

}  // namespace zelto::random
