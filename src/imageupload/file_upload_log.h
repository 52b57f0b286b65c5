#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// One step of an upload: when (milliseconds since the epoch) and what.
struct FileUploadLogStep {
    qint64 time = 0;
    QString message;
};

// The steps of one image upload, in the order they happened.
class FileUploadLog {
public:
    // Appends a step with the current time; none is ignored.
    void addStep(const std::optional<QString>& message);
    const QList<FileUploadLogStep>& steps() const { return _steps; }

private:
    QList<FileUploadLogStep> _steps;
};

using FileUploadLogPtr = std::shared_ptr<FileUploadLog>;

// The upload logs of this run of the program, by storage key. Kept in
// memory only; entries are never removed. UI thread only.
class FileUploadLogManager {
public:
    // None for a missing key or a key without a log.
    static FileUploadLogPtr getLog(const std::optional<QString>& key);
    // Stores the log under the key, replacing an earlier one.
    static bool updateLog(const QString& key, FileUploadLogPtr log);

    static void resetForTests();

private:
    static QHash<QString, FileUploadLogPtr>& cacheLogs();
};
