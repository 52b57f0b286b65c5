/*
 * Draws a random id in the slot's range and lifts it above the last one when needed.
 */
#include "core/functions/unique_id_guard.h"

#include "utils/clock.h"

qint64 UniqueIdGuard::next(qint64 slot) {
    qint64 id = slot * _scale + _offset + zelto::random::below(quint32(_span));
    if (id <= _last) {
        // With scale 1000000 and offset and span 100000, a last id of 5100040 gives slot 5, r 40
        // and room 99959, so the new id lies in 5100041 to 5199999.
        const qint64 lastSlot = (_last - _offset) / _scale;
        const qint64 lastR = _last - _offset - lastSlot * _scale;
        const qint64 room = _span - 1 - lastR;
        if (room > 0) id = _last + 1 + zelto::random::below(quint32(room));
        else id = (lastSlot + 1) * _scale + _offset + zelto::random::below(quint32(_span));
    }
    _last = id;
    return id;
}
