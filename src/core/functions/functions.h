#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "core/functions/toast_sink.h"

// Free helpers that every part of the application calls.
namespace functions {

// A new record id: the current time in milliseconds followed by the six
// digits of 100000 + r (0 <= r < 100000), i.e. ms * 1000000 + 100000 + r.
// Ids are strictly increasing within the process: one made in the same
// millisecond as the last (or after the clock went back) is drawn above it.
qint64 generateId();

// Shows a toast: black at 87% opacity, radius 12, padding 12.
void toast(const QString& message, int durationInMillSec = 2000, std::optional<ToastGravity> gravity = std::nullopt);
// Shows an error toast: red, radius 16, for 2 seconds.
void toastError(const QString& message);

// The MD5 digest of the text's UTF-8 bytes in 32 lower-case hex digits.
QString md5_encode(const QString& text);

// True when both texts are present and equal.
bool strEquals(const std::optional<QString>& a, const std::optional<QString>& b);

// Opens a web address (http, https or mailto) with the system's launcher,
// first adding the client query parameters when beautyUrl is set. Gives
// whether the system opened it; failures are logged and reported, never
// thrown.
bool openUrl(const QString& address, bool beautyUrl = true);

// The first character of the text (a character outside the basic plane
// counts as one), or "-" for an empty text.
QString getCategoryFirstChar(const QString& text);

// Puts a non-empty text on the clipboard and toasts toastMsg ("Copied" when
// none); a missing or empty text does nothing.
void copyToClipboard(const std::optional<QString>& text, const std::optional<QString>& toastMsg = std::nullopt);

// The part of the path after its last "/", or the whole path without one.
QString getFileName(const QString& filePath);

// An object key for uploads: the prefix (if any) and a version-4 UUID as 32
// lower-case hex digits. Import files use the prefix "importfile/".
QString _generateUploadFileKey(const std::optional<QString>& prefix = std::nullopt);

// True for a missing text, an empty one, or one of white space only.
bool textIsEmpty(const std::optional<QString>& text);

// Forgets the last issued id, so tests start from a clean state.
void resetIdsForTests();

}  // namespace functions
