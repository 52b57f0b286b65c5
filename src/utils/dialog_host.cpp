/*
 * Keeps one shared pointer to the installed dialog host, null until install sets it.
 */
#include "utils/dialog_host.h"

namespace {

DialogHost*& installedDialogHost() {
    static DialogHost* host = nullptr;
    return host;
}

}  // namespace

DialogHost* DialogHost::current() { return installedDialogHost(); }

void DialogHost::install(DialogHost* host) { installedDialogHost() = host; }
