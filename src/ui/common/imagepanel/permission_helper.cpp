#include "ui/common/imagepanel/permission_helper.h"

#include "core/functions/crash_upload_sink.h"
#include "core/functions/functions.h"

namespace permission_helper {

void onNoImagePermission(const std::optional<QString>& error) {
    functions::toast(QStringLiteral("图片选择失败"));
    if (error) CrashUploadSink::upload(*error);
}

}  // namespace permission_helper
