#pragma once

#include <QtGlobal>

// Keeps time-based ids from repeating within the process. An id has the
// shape slot * scale + offset + r with 0 <= r < span, where the slot is a
// time (milliseconds). The guard remembers the last id it issued: a fresh
// draw that is not above it (same slot drawn lower, or the clock went back)
// is drawn again in the room left above the last id in that id's slot, or in
// the next slot when no room is left. Ids from one guard strictly increase.
class UniqueIdGuard {
public:
    constexpr UniqueIdGuard(qint64 scale, qint64 offset, qint64 span)
        : _scale(scale), _offset(offset), _span(span) {}

    // The next id for the slot.
    qint64 next(qint64 slot);
    // Forgets the last id.
    void reset() { _last = 0; }

private:
    qint64 _scale;
    qint64 _offset;
    qint64 _span;
    qint64 _last = 0;
};
