/*
 * Gives the localized text for an image choice; unknown codes read as all.
 */
#include "bean/filter/image_filter.h"

#include "generated/l10n/s.h"

QString ImageFilter::getTitle(int code) {
    const S& s = S::current();
    if (code == kWithout) return s.bill_image_none();
    if (code == kWith) return s.bill_image_has();
    return s.all();
}
