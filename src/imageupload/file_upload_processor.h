#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/eventbus/event_bus.h"
#include "imageupload/file_item.h"

class AbsFileProcessor;
class AbsFileUploader;

// The process-wide image upload queue. Image panels hand it new items; it
// prepares each (JPEG at quality 80 in a private temporary file), gets an
// upload token (cached an hour, stored encrypted, dropped when the account
// changes), uploads the file under a new storage key, at most 4 at a time,
// writes the upload log, records failures in the user log, seeds the image
// cache with a finished upload and deletes the temporary file. Listeners
// hear of every progress report and of every item that ends. UI thread only.
class FileUploadProcessor : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const FileItemPtr& item)>;
    using Listener = std::shared_ptr<const Callback>;

    static constexpr int kMaxRunning = 4;

    static FileUploadProcessor& instance();
    // Drops the instance with its tasks and listeners; running tasks end
    // without touching it.
    static void resetForTests();

    static Listener makeListener(Callback callback);
    // Registers the listener unless it is registered already; none is ignored.
    void addCallback(const Listener& listener);
    void removeCallback(const Listener& listener);

    // False for an empty list; else queues one upload per item, in order,
    // starts a scheduling pass and gives true.
    bool addUploadFiles(const QList<FileItemPtr>& items);
    // One scheduling pass; completes when it has started its tasks.
    QCoro::Task<> scheduleTask();
    // One task; completes when it has ended.
    QCoro::Task<> runSingleTask(QString token, std::shared_ptr<AbsFileUploader> uploader);
    // The cached token, else a fresh one (asked twice at most); none when
    // none could be had.
    QCoro::Task<std::optional<QString>> getUploadToken();
    // Asks the server and caches the answer.
    QCoro::Task<std::optional<QString>> requestUploadToken();

    // A new processor for an item (always an image processor).
    std::unique_ptr<AbsFileProcessor> getFileProcessor(const FileItemPtr& item) const;

    // The queued tasks, in order (tests).
    int taskCount() const { return int(_tasks.size()); }
    // Items taken on and not ended: preparing or uploading.
    int activeCount() const;

    ~FileUploadProcessor() override;

private:
    FileUploadProcessor();
    void notify(const FileItemPtr& item);
    void removeTask(const std::shared_ptr<AbsFileUploader>& uploader);

    std::optional<std::vector<Listener>> _listeners;
    std::vector<std::shared_ptr<AbsFileUploader>> _tasks;
    EventBus::Listener _accountChange;
};

// The global access to the queue.
FileUploadProcessor& imageUploadProcessor();
