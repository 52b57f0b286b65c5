#pragma once

#include <QString>

// Opens the link of a notice or an upgrade offer: a web address (http or
// https) goes to the system's browser unchanged; an internal "ztgoto" link
// to its page. Anything else is refused and logged: nothing is downloaded
// or run. False when nothing was opened.
bool openConfigKitLink(const QString& link);
