#pragma once

#include <QtGlobal>
#include <algorithm>

// The benchmarks' sizes. With ZELTO_BENCH_SMOKE set, as the test suite's
// run of every benchmark has it, each database, list and batch holds a
// hundredth of its rows and every benchmark runs its body once: the run
// shows that each one still works to its end in seconds, and its figures
// mean nothing.
namespace benchsize {

inline bool smoke() {
    static const bool set = qEnvironmentVariableIsSet("ZELTO_BENCH_SMOKE");
    return set;
}

// How many rows a benchmark made of `full`.
inline int count(int full) { return smoke() ? std::max(1, full / 100) : full; }

// For Iterations() and MinTime() of a benchmark's registration.
inline int iterations(int full) { return smoke() ? 1 : full; }
inline double minTime(double seconds) { return smoke() ? 1e-6 : seconds; }

}  // namespace benchsize
