#pragma once

#include <QtGlobal>
#include <optional>

// One progress step of an image download.
struct ImageLoadProgress {
    std::optional<qint64> total;  // expected bytes, when known
    qint64 download = 0;          // bytes received so far
    // download / total, 0 while the total is unknown or below 1; 1 or more
    // means the download is complete.
    double progress = 0;

    ImageLoadProgress(std::optional<qint64> total, qint64 download)
        : total(total), download(download),
          progress(total && *total >= 1 ? double(download) / double(*total) : 0.0) {}
};
