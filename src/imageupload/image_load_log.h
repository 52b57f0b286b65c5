#pragma once

#include <QList>
#include <QString>
#include <optional>

// One progress report of an image download.
struct ImageLoadProgress {
    std::optional<qint64> total;
    std::optional<qint64> downloaded;
    double ratio = 0;

    // "percent=12.50%; download: 100; total: 800" ("--" for an unknown size).
    QString toString() const;
};

// How the download of one network image went, for the preview's load log.
class ImageLoadLog {
public:
    // The host is the bill-image host; the start time is now.
    explicit ImageLoadLog(QString url);

    // Records a report; ignored once the download is done. The ratio is
    // downloaded / total when the total is known and at least 1, else 0; a
    // ratio of 1 or more marks the log done.
    void addProgress(std::optional<qint64> total, std::optional<qint64> downloaded);

    const QString& url() const { return _url; }
    const QString& host() const { return _host; }
    qint64 startTime() const { return _startTime; }
    std::optional<qint64> endTime() const { return _endTime; }
    bool done() const { return _done; }
    const QList<ImageLoadProgress>& progressList() const { return _progress; }

private:
    QString _url;
    QString _host;
    qint64 _startTime = 0;
    std::optional<qint64> _endTime;
    bool _done = false;
    QList<ImageLoadProgress> _progress;
};
