#pragma once

#include <QString>

// The application's logger: debug and error lines for development. Logging
// never fails and never blocks; release builds write nothing unless
// ZELTO_LOG is set.
namespace logger {

void logd(const QString& message);
void loge(const QString& error);

// Whether lines are written (or captured) at all; check it before putting
// together a costly line, such as a whole request or reply.
bool enabled();

// Whether the logged-in user is one of the developer accounts, who see
// diagnostic lines in the settings; false when nobody is logged in.
bool showDebugInfo();

// Hides the values of secret fields ("pwd", tokens, signatures, codes of
// sign-in) in a text before it is logged: form fields (key=value&...),
// JSON members ("key":"value") and header lines (Key: value).
QString redact(const QString& text);

// Collects the lines instead of printing them, so tests can read them;
// false restores normal output.
void captureForTests(bool on);
QStringList capturedLines();

}  // namespace logger
