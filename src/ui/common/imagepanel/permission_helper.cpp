/*
 * Shows the toast for each failed pick, then passes on the error text only when one is given.
 */
#include "ui/common/imagepanel/permission_helper.h"

#include "core/functions/crash_upload_sink.h"
#include "core/functions/functions.h"
#include "generated/l10n/s.h"

namespace permission_helper {

void onNoImagePermission(const std::optional<QString>& error) {
    functions::toast(S::current().image_pick_failed());
    if (error) CrashUploadSink::upload(*error);
}

}  // namespace permission_helper
