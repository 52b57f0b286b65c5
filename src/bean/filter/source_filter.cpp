/*
 * Gives the localized text for a bill source; codes outside the four named sources, including -1,
 * read as all.
 */
#include "bean/filter/source_filter.h"

#include "generated/l10n/s.h"

QString SourceFilter::getTitle(int code) {
    const S& s = S::current();
    switch (code) {
    case kByHand: return s.bill_source_by_hand();
    case kImport: return s.bill_source_import();
    case kRepeatTask: return s.repeattask_list_title();
    case kInstallment: return s.installment_list_title();
    default: return s.all();
    }
}
