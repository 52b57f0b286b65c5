/*
 * Runs a queue of image uploads as coroutines on one shared object. New items become tasks, and a
 * scheduling pass claims waiting ones up to the limit, gets one token for them and starts each. A
 * started task prepares and uploads its file, tells the listeners, leaves the list and starts the
 * next pass, so the queue drives itself. The object can be destroyed during a suspension, so
 * coroutines that touch its members afterwards first test a QPointer to it.
 */
#include "imageupload/file_upload_processor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <algorithm>

#include "core/functions/functions.h"
#include "core/network/api/common_api.h"
#include "imageupload/file_upload_log.h"
#include "imageupload/file_uploaders.h"
#include "imageupload/upload_token_store.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

// The static holds an owning pointer rather than the object, so it can be emptied and refilled:
// after resetForTests the next instance() makes a new processor.
std::unique_ptr<FileUploadProcessor>& uploadProcessorSlot() {
    static std::unique_ptr<FileUploadProcessor> slot;
    return slot;
}

}  // namespace

FileUploadProcessor::FileUploadProcessor() {
    // One person's token never serves another.
    _accountChange = EventBus::makeListener([](const QVariant&) {
        UploadTokenStore::dropAll();
        QiniuFileUploader::dropClients();
    });
    eventBus().addListener(QStringLiteral("account.change"), _accountChange);
}

FileUploadProcessor::~FileUploadProcessor() { eventBus().removeListener(QStringLiteral("account.change"), _accountChange); }

FileUploadProcessor& FileUploadProcessor::instance() {
    auto& slot = uploadProcessorSlot();
    if (!slot) slot.reset(new FileUploadProcessor);
    return *slot;
}

void FileUploadProcessor::resetForTests() { uploadProcessorSlot().reset(); }

FileUploadProcessor& imageUploadProcessor() { return FileUploadProcessor::instance(); }

// A std::function cannot be compared with another, so the shared pointer is the listener's
// identity. Wrapping one callback twice gives two listeners.
FileUploadProcessor::Listener FileUploadProcessor::makeListener(Callback callback) {
    return std::make_shared<const Callback>(std::move(callback));
}

void FileUploadProcessor::addCallback(const Listener& listener) {
    if (!listener) return;
    if (!_listeners) _listeners.emplace();
    if (std::find(_listeners->begin(), _listeners->end(), listener) == _listeners->end()) _listeners->push_back(listener);
}

void FileUploadProcessor::removeCallback(const Listener& listener) {
    if (!_listeners) return;
    _listeners->erase(std::remove(_listeners->begin(), _listeners->end(), listener), _listeners->end());
}

void FileUploadProcessor::notify(const FileItemPtr& item) {
    if (!_listeners) return;
    // A listener may remove itself (its panel closing) while it is told.
    const std::vector<Listener> listeners = *_listeners;
    // The copy keeps the callbacks alive. A listener removed during the round is still told of
    // this item; one added waits for the next.
    for (const Listener& listener : listeners) (*listener)(item);
}

// True means just that the list was not empty: null items and those in another status are passed
// over.
bool FileUploadProcessor::addUploadFiles(const QList<FileItemPtr>& items) {
    if (items.isEmpty()) return false;
    for (const FileItemPtr& item : items) {
        if (!item) continue;
        // The same item is never queued twice; an ended task of an item
        // that is queued again (a retry) makes way for the new one.
        if (item->status != FileItem::kStatusQueued) continue;
        _tasks.erase(std::remove_if(_tasks.begin(), _tasks.end(),
                                    [&item](const auto& task) { return task->item() == item && task->ended; }),
                     _tasks.end());
        const bool queued = std::any_of(_tasks.begin(), _tasks.end(), [&item](const auto& task) { return task->item() == item; });
        if (!queued) _tasks.push_back(std::make_shared<QiniuFileUploader>(item));
    }
    static_cast<void>(scheduleTask());
    return true;
}

// Counts by the same test as scheduleTask. A failed task keeps its claimed flag, so the status is
// needed too: one uploading, two claimed and queued, three unclaimed and one failed give 3.
int FileUploadProcessor::activeCount() const {
    return int(std::count_if(_tasks.begin(), _tasks.end(), [](const auto& task) {
        const int status = task->item()->status;
        return status == FileItem::kStatusUploading || (task->claimed && status == FileItem::kStatusQueued);
    }));
}

std::unique_ptr<AbsFileProcessor> FileUploadProcessor::getFileProcessor(const FileItemPtr&) const {
    return std::make_unique<ImageFileProcess>();
}

void FileUploadProcessor::removeTask(const std::shared_ptr<AbsFileUploader>& uploader) {
    _tasks.erase(std::remove(_tasks.begin(), _tasks.end(), uploader), _tasks.end());
}

QCoro::Task<> FileUploadProcessor::scheduleTask() {
    QPointer<FileUploadProcessor> self(this);
    // An item being prepared counts as running, so that no pass picks it
    // again and never more than four are under way.
    int running = 0;
    std::vector<std::shared_ptr<AbsFileUploader>> picked;
    // Goes in list order, so the oldest waiting items are picked first. With three running and
    // five waiting, one is picked, 3 + 1 reaches kMaxRunning and the loop stops.
    for (const auto& task : _tasks) {
        const FileItemPtr& item = task->item();
        logger::logd(QStringLiteral("========遍历任务状态 ") + QString::number(item->status));
        if (item->status == FileItem::kStatusUploading || (task->claimed && item->status == FileItem::kStatusQueued)) ++running;
        else if (item->status == FileItem::kStatusQueued && !task->claimed &&
                 running + int(picked.size()) < kMaxRunning) {
            logger::logd(QStringLiteral("========取一个任务 STATUS_NONE ") + item->toString());
            picked.push_back(task);
        }
        if (running + int(picked.size()) >= kMaxRunning) break;
    }
    if (picked.empty()) co_return;
    // Has to come before the first suspension: the status stays queued while the token is awaited,
    // and another pass would pick the same tasks.
    for (const auto& task : picked) task->claimed = true;
    logger::logd(QStringLiteral("==========执行任务 ") + QString::number(picked.size()));

    const std::optional<QString> token = co_await getUploadToken();
    if (!self) co_return;
    if (!token) {
        functions::toast(QStringLiteral("Zelto: upload token error."));
        // Every item still waiting fails with the picked ones: without a
        // token no later pass would come to start them.
        for (const auto& task : _tasks) {
            const FileItemPtr item = task->item();
            // Tasks claimed by a different pass are left to it. With A picked here, B unclaimed
            // and C claimed elsewhere, A and B fail and C goes on.
            const bool waiting = item->status == FileItem::kStatusQueued &&
                                 (!task->claimed || std::find(picked.begin(), picked.end(), task) != picked.end());
            if (!waiting) continue;
            task->claimed = true;
            // The ended task stays in the list until addUploadFiles gets its item again with
            // queued status.
            task->ended = true;
            item->status = FileItem::kStatusFailed;
            notify(item);
        }
        co_return;
    }
    // Not awaited: a QCoro task starts at once and goes on after its handle is dropped, so the
    // uploads run side by side.
    for (const auto& task : picked) static_cast<void>(runSingleTask(*token, task));
}

QCoro::Task<> FileUploadProcessor::runSingleTask(QString token, std::shared_ptr<AbsFileUploader> uploader) {
    QPointer<FileUploadProcessor> self(this);
    uploader->claimed = true;
    const FileItemPtr item = uploader->item();
    // The key and the log have to exist before the preparation, because the processor and the
    // uploader look the log up by this key.
    item->fileKey = functions::_generateUploadFileKey();
    item->markUploadedHere();
    auto log = std::make_shared<FileUploadLog>();
    FileUploadLogManager::updateLog(*item->fileKey, log);

    // Calls are made apart from their co_await, so that no temporary of the
    // call lives across the suspension.
    const std::unique_ptr<AbsFileProcessor> processor = getFileProcessor(item);
    QCoro::Task<std::optional<QString>> preparing = processor->preProcessFile(item);
    const std::optional<QString> prepared = co_await std::move(preparing);
    if (!self) co_return;
    if (!prepared) {
        // Ends as any other task does, so the queue goes on.
        item->status = FileItem::kStatusFailed;
        notify(item);
        removeTask(uploader);
        static_cast<void>(scheduleTask());
        co_return;
    }

    QElapsedTimer took;
    took.start();
    // From here the item names the temporary file, which startUpload and the success interceptor
    // read through it. No suspension separates this from the status change, so the slot held
    // through claimed passes straight to uploading.
    item->path = *prepared;
    item->status = FileItem::kStatusUploading;
    log->addStep(QStringLiteral("开始上传图片:uploadPath=") + *prepared);

    // Holds the guarded pointer instead of this, so a report that comes after the processor is
    // gone still updates the item and the log.
    AbsFileUploader::ProgressListener onProgress = [self, log](const FileItemPtr& reported, double ratio) {
        reported->percent = ratio;
        if (self) self->notify(reported);
        log->addStep(QStringLiteral("上传进度: ") + QString::number(ratio));
    };
    QCoro::Task<bool> uploading = uploader->startUpload(token, std::move(onProgress));
    const bool ok = co_await std::move(uploading);
    item->status = ok ? FileItem::kStatusDone : FileItem::kStatusFailed;
    const QString result = QStringLiteral("上传完成！result=") + (ok ? QStringLiteral("true") : QStringLiteral("false")) +
                           QStringLiteral(",耗时=") + QString::number(took.elapsed()) + QStringLiteral(" file=") +
                           item->toString();
    log->addStep(result);
    logger::logd(QStringLiteral("========") + result);
    // The final status has already freed the slot, so the pass started here can fill it while this
    // task seeds the cache. The steps after this block run without the processor too, so the
    // temporary file is still deleted.
    if (self) {
        notify(item);
        removeTask(uploader);
        static_cast<void>(scheduleTask());
    }

    if (ok) {
        ImageFileSuccessInterceptor interceptor;
        QCoro::Task<> seeding = interceptor.onUploadSuccess(item);
        co_await std::move(seeding);
    }
    logger::logd(QStringLiteral("========上传完成后，删除压缩产生的临时文件 ") + *prepared);
    QFile::remove(*prepared);
    item->path = std::nullopt;
}

QCoro::Task<std::optional<QString>> FileUploadProcessor::getUploadToken() {
    if (std::optional<QString> cached = UploadTokenStore::cached()) co_return cached;
    QPointer<FileUploadProcessor> self(this);
    std::optional<QString> token = co_await requestUploadToken();
    // One more attempt, made just while the processor exists.
    if (!token && self) token = co_await requestUploadToken();
    co_return token;
}

QCoro::Task<std::optional<QString>> FileUploadProcessor::requestUploadToken() {
    const QString userId = LoginSession::current().loginUserId();
    CommonAPI api;
    QCoro::Task<APIResult> asking = api.getUploadToken(userId, CommonAPI::kUploadBillImage);
    const APIResult result = co_await std::move(asking);
    // A failed reply, one that yields no string and an empty token all end as none, and nothing is
    // cached for them.
    if (!result.isSuccess()) co_return std::nullopt;
    const QString* token = result.dataAs<QString>();
    if (!token || token->isEmpty()) co_return std::nullopt;
    UploadTokenStore::save(*token);
    co_return *token;
}
