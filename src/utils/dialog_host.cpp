#include "utils/dialog_host.h"

namespace {

DialogHost*& installed() {
    static DialogHost* host = nullptr;
    return host;
}

}  // namespace

DialogHost* DialogHost::current() { return installed(); }

void DialogHost::install(DialogHost* host) { installed() = host; }
