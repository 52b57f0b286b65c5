#pragma once

#include <QtGlobal>
#include <functional>

// The one place the program reads the wall clock and draws random numbers,
// so tests can fix both.
namespace zelto::clock {

// Milliseconds since the epoch.
qint64 nowMs();
// Seconds since the epoch.
qint64 nowSeconds();

// Replaces the clock (milliseconds since the epoch); an empty function
// restores the system clock.
void setForTests(std::function<qint64()> nowMsFn);

}  // namespace zelto::clock

namespace zelto::random {

// A uniformly drawn integer in [0, bound).
quint32 below(quint32 bound);
// Fills the buffer with cryptographically strong random bytes.
void fillSecure(void* buffer, qsizetype size);

// Replaces the generator of below(); an empty function restores the system one.
void setForTests(std::function<quint32(quint32)> belowFn);

}  // namespace zelto::random
