/*
 * Collects timed upload steps and keeps each log by storage key in one process-wide table. The
 * logs are shared pointers, so steps added after updateLog() show up through getLog() too.
 */
#include "imageupload/file_upload_log.h"

#include "utils/clock.h"

void FileUploadLog::addStep(const std::optional<QString>& message) {
    if (!message) return;
    _steps.append(FileUploadLogStep{zelto::clock::nowMs(), *message});
}

QHash<QString, FileUploadLogPtr>& FileUploadLogManager::cacheLogs() {
    static QHash<QString, FileUploadLogPtr> logs;
    return logs;
}

FileUploadLogPtr FileUploadLogManager::getLog(const std::optional<QString>& key) {
    if (!key) return nullptr;
    // An unknown key yields a null pointer and adds no entry.
    return cacheLogs().value(*key);
}

bool FileUploadLogManager::updateLog(const QString& key, FileUploadLogPtr log) {
    cacheLogs().insert(key, std::move(log));
    return true;
}

void FileUploadLogManager::resetForTests() { cacheLogs().clear(); }
