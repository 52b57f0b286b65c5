#pragma once

#include <QtGlobal>

#include "basics/change_notifier.h"

// A reload counter of the tag pages: every change makes the pages that
// watch it read the local tag tables again. Starts at 0.
class TagRefreshCounter final : public ChangeNotifier {
public:
    qint64 value() const { return _value; }
    // Adds 1 and tells the listeners.
    void increment();
    void resetForTests() { _value = 0; }

private:
    qint64 _value = 0;
};

// The tag list's counter.
TagRefreshCounter& refreshTagListProvider();
// The archived-tags page's counter.
TagRefreshCounter& refreshArchiveTagProvider();
// The bill tag picker's counter.
TagRefreshCounter& refreshTagsSelectProvider();

namespace tag_refresh {
// Increments the three counters, in the order above.
void incrementAll();
void resetForTests();
}  // namespace tag_refresh
