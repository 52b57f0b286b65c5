/*
 * Keeps one counter for each tag view, made on first use and alive until the program ends. Code
 * that changes the tables increments them, and listeners reload during that call, so the tables
 * must be written beforehand.
 */
#include "tags/tag_refresh_counters.h"

void TagRefreshCounter::increment() {
    // Raised before the call, so listeners read the new value.
    ++_value;
    notifyListeners();
}

TagRefreshCounter& refreshTagListProvider() {
    static TagRefreshCounter counter;
    return counter;
}

TagRefreshCounter& refreshArchiveTagProvider() {
    static TagRefreshCounter counter;
    return counter;
}

TagRefreshCounter& refreshTagsSelectProvider() {
    static TagRefreshCounter counter;
    return counter;
}

namespace tag_refresh {

void incrementAll() {
    refreshTagListProvider().increment();
    refreshArchiveTagProvider().increment();
    refreshTagsSelectProvider().increment();
}

void resetForTests() {
    refreshTagListProvider().resetForTests();
    refreshArchiveTagProvider().resetForTests();
    refreshTagsSelectProvider().resetForTests();
}

}  // namespace tag_refresh
