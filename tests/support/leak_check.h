#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELTO_TESTS_CHECK_LEAKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZELTO_TESTS_CHECK_LEAKS 1
#endif
#ifdef ZELTO_TESTS_CHECK_LEAKS
#include <sanitizer/lsan_interface.h>
#endif

// Runs the sanitizer's leak check now, once the tests are done and their
// threads joined, instead of at exit: there it stops every thread while
// Qt's own (name lookups, network, pools) wind down with the globals they
// belong to, and the check itself crashes now and then on a thread that is
// ending. Memory still reachable now is no leak; a second check at exit
// does not run. Nothing without the sanitizer, or with detect_leaks=0.
inline void checkLeaksNow() {
#ifdef ZELTO_TESTS_CHECK_LEAKS
    __lsan_do_leak_check();
#endif
}
