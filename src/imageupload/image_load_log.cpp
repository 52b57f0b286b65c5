/*
 * Turns raw byte counts into ratios and keeps them as an ordered log; the first report with a
 * ratio of 1 or more stamps the end time and closes it.
 */
#include "imageupload/image_load_log.h"

#include "bean/bill.h"
#include "utils/clock.h"

QString ImageLoadProgress::toString() const {
    const auto orDashes = [](const std::optional<qint64>& value) {
        return value ? QString::number(*value) : QStringLiteral("--");
    };
    return QStringLiteral("percent=") + QString::number(ratio * 100, 'f', 2) + QStringLiteral("%; download: ") +
           orDashes(downloaded) + QStringLiteral("; total: ") + orDashes(total);
}

ImageLoadLog::ImageLoadLog(QString url)
    : _url(std::move(url)), _host(Bill::billImageHost()), _startTime(zelto::clock::nowMs()) {}

void ImageLoadLog::addProgress(std::optional<qint64> total, std::optional<qint64> downloaded) {
    if (_done) return;
    double ratio = 0;
    if (total && *total >= 1) ratio = double(downloaded.value_or(0)) / double(*total);
    if (ratio >= 1) {
        // This finishing report is still appended below; the check at the top drops later ones. A
        // download of unknown total never gets here, as its ratio stays 0.
        _done = true;
        _endTime = zelto::clock::nowMs();
    }
    _progress.append(ImageLoadProgress{total, downloaded, ratio});
}
