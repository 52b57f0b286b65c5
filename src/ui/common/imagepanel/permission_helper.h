#pragma once

#include <QString>
#include <optional>

namespace permission_helper {

// Choosing an image failed: the toast "Failed to choose the image" and, with an error
// text, a crash report of it.
void onNoImagePermission(const std::optional<QString>& error);

}  // namespace permission_helper
