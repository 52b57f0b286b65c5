#pragma once

#include <QString>
#include <optional>

namespace permission_helper {

// Choosing an image failed: the toast "图片选择失败" and, with an error
// text, a crash report of it.
void onNoImagePermission(const std::optional<QString>& error);

}  // namespace permission_helper
