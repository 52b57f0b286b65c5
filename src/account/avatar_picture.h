#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The user's own avatar picture before it is cropped: brought down to at
// most kMaxSide by kMaxSide pixels (never enlarged), turned upright, and
// written as a PNG file for the crop page.
class AvatarPicture {
public:
    static constexpr int kMaxSide = 720;

    // The size a picture of `full` pixels is brought to: fitted inside the
    // square of `maxSide`, its own size when it fits already.
    static QSize scaledSize(const QSize& full, int maxSide);
    // Decodes and writes on the image worker. The new file lies in
    // `folder`; none when the picture cannot be read or the file written.
    static QCoro::Task<std::optional<QString>> scaleDown(QString path, QString folder, int maxSide);
    // The same work, on the calling thread.
    static std::optional<QString> scaleDownNow(const QString& path, const QString& folder, int maxSide);
};
