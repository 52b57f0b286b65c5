#pragma once

#include <QHash>
#include <QString>
#include <deque>
#include <optional>

#include "script.h"

// The scripts per path, applied in the order they were given: the first
// one applies until its "times" are used up, then the next.
class ScriptBook {
public:
    void add(Script script);
    // The script for this request of the path, counting one use; none when
    // the path has none.
    std::optional<Script> take(const QString& path);
    void clear();

private:
    QHash<QString, std::deque<Script>> _scripts;
};
