// The upload queue against zelto-server's storage: scheduling, the token
// cache, preparation, success and failure, and that the token stays secret.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "database/user_log_dao.h"
#include "imageupload/file_item.h"
#include "imageupload/image_codec.h"
#include "imageupload/upload_token_store.h"
#include "imageupload/upload_test_support.h"
#include "utils/logger.h"

namespace {

using uploadtest::UploadFixture;
using uploadtest::waitUntil;

// A storage client whose uploads end only when the test says so.
class GatedStorageClient final : public ObjectStorageClient {
public:
    // One recorded putFile call. The gate is shared between this record and the suspended
    // coroutine, so copies of the record, or a move when the vector grows, still lead to the same
    // pending upload.
    struct Call {
        QString key;
        QString token;
        std::shared_ptr<QPromise<StorageUploadResult>> gate;
    };
    explicit GatedStorageClient(std::vector<Call>* calls) : _calls(calls) {}

    // The parameters are taken by value, so they live in the coroutine frame and remain usable
    // after the suspension. The first one, the path, has no name because this client opens no
    // file.
    QCoro::Task<StorageUploadResult> putFile(QString, QString token, StorageUploadOptions options) override {
        auto gate = std::make_shared<QPromise<StorageUploadResult>>();
        gate->start();
        // The call is recorded before the coroutine waits, because the gate in the record is the
        // test's only way to end the upload.
        _calls->push_back(Call{options.key, token, gate});
        // A single report of one half is made for each upload. As nothing later changes it here, a
        // test can look for exactly 0.5 on the item after the end.
        if (options.onProgress) options.onProgress(0.5);
        const StorageUploadResult result = co_await gate->future();
        co_return result;
    }

    // Ends one pending upload with the given result. The result has to be added before finish(),
    // since a finished promise takes no more results and the waiting coroutine would find none to
    // read.
    static void release(const Call& call, StorageUploadResult result) {
        call.gate->addResult(std::move(result));
        call.gate->finish();
    }

private:
    // Not owned. It points to the fixture's vector, which every client made by the factory shares
    // and which has to outlive them.
    std::vector<Call>* _calls;
};

// Adds to the upload fixture what the queue tests need: picture files made on demand, a switch to
// the gated client, and counts over item states. A test that skips useGatedClient() does not use
// the gated client, and nothing is recorded in _calls.
class UploadQueueTest : public UploadFixture {
protected:
    // Writes p0.png, p1.png and so on, so each item has a source file of its own.
    QList<FileItemPtr> pictures(int count) {
        QList<FileItemPtr> items;
        for (int i = 0; i < count; ++i)
            items.append(FileItem::fromPath(writePicture(QStringLiteral("p%1.png").arg(i), "png")));
        return items;
    }
    // Has to run before items are added, so that the clients made for them are gated ones. Each
    // new client appends to the same _calls, which gives one common order of uploads.
    void useGatedClient() {
        ObjectStorageClient::setFactoryForTests([this] { return std::make_unique<GatedStorageClient>(&_calls); });
    }
    // An item has ended when its status is failed or beyond, which takes in done, and its path is
    // cleared. Waiting for the path too keeps a test from going on at the status change alone,
    // while the item still holds a path. An empty list counts as ended.
    static bool allEnded(const QList<FileItemPtr>& items) {
        return std::all_of(items.begin(), items.end(), [](const FileItemPtr& item) {
            return item->status >= FileItem::kStatusFailed && !item->path;
        });
    }
    static int countStatus(const QList<FileItemPtr>& items, int status) {
        return int(std::count_if(items.begin(), items.end(), [status](const auto& item) { return item->status == status; }));
    }

    // In the order in which uploads reached the client, which need not be the order of the items.
    // Tests therefore pick calls by position and items by status.
    std::vector<GatedStorageClient::Call> _calls;
};

// Six items against four places: ending call 0 with success must bring a fifth call, and ending
// call 1 with a failure must bring the sixth. So both kinds of end are shown to free a place, one
// at a time, before the rest are released together.
TEST_F(UploadQueueTest, SixItemsRunFourAtATimeAndEveryEndStartsTheNext) {
    useGatedClient();
    const QList<FileItemPtr> items = pictures(6);
    int mostActive = 0;
    int mostUploading = 0;
    // Samples both counts at each notification and keeps the highest. The later comparison with 4
    // thus shows that the limit was reached as well as not exceeded at those moments.
    auto listener = FileUploadProcessor::makeListener([&](const FileItemPtr&) {
        mostActive = std::max(mostActive, imageUploadProcessor().activeCount());
        mostUploading = std::max(mostUploading, countStatus(items, FileItem::kStatusUploading));
    });
    imageUploadProcessor().addCallback(listener);
    imageUploadProcessor().addCallback(listener);  // registered once

    ASSERT_TRUE(imageUploadProcessor().addUploadFiles(items));
    // An empty list is answered with false, while a list with items gives true.
    EXPECT_FALSE(imageUploadProcessor().addUploadFiles({}));
    // Four are taken on at once, before any token or preparation is back.
    EXPECT_EQ(imageUploadProcessor().activeCount(), 4);
    // Preparation and the token arrive asynchronously, so the statuses are looked at only after
    // four uploads stand at their gates. There they stay, which makes the checks that follow
    // independent of timing.
    ASSERT_TRUE(waitUntil([&] { return _calls.size() == 4; }));
    EXPECT_EQ(countStatus(items, FileItem::kStatusUploading), 4);
    EXPECT_EQ(items[4]->status, FileItem::kStatusQueued);
    EXPECT_EQ(items[5]->status, FileItem::kStatusQueued);
    // A waiting item has no key yet; the key comes only once the item is taken on.
    EXPECT_FALSE(items[4]->fileKey);

    // Adding the same items again queues nothing twice.
    imageUploadProcessor().addUploadFiles(items);
    // The count covers running and waiting tasks: 4 at their gates and 2 queued make 6, where a
    // second queueing would have given more.
    EXPECT_EQ(imageUploadProcessor().taskCount(), 6);

    GatedStorageClient::release(_calls[0], StorageUploadResult{true, {}, {}, "{}"});
    ASSERT_TRUE(waitUntil([&] { return _calls.size() == 5; }));
    // A service error ends the task without a second try: the next call to arrive belongs to
    // another item, which the six distinct keys below confirm.
    GatedStorageClient::release(_calls[1], StorageUploadResult{false, StorageError{"serverError", 500, "down"}, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return _calls.size() == 6; }));
    // Starts at 2 because calls 0 and 1 are already finished, so each gate is released once.
    for (size_t i = 2; i < _calls.size(); ++i) GatedStorageClient::release(_calls[i], StorageUploadResult{true, {}, {}, "{}"});
    ASSERT_TRUE(waitUntil([&] { return allEnded(items); }));

    EXPECT_EQ(countStatus(items, FileItem::kStatusDone), 5);
    EXPECT_EQ(countStatus(items, FileItem::kStatusFailed), 1);
    EXPECT_EQ(mostActive, 4);
    EXPECT_EQ(mostUploading, 4);
    EXPECT_EQ(imageUploadProcessor().taskCount(), 0);
    // The waits stopped at six calls in all, so six different keys mean one call for each item.
    QSet<QString> keys;
    for (const auto& call : _calls) keys.insert(call.key);
    EXPECT_EQ(keys.size(), 6) << "no item is uploaded twice";
    // One token served every upload.
    EXPECT_EQ(requestsTo("common/uploadtoken").size(), 1);
    for (const FileItemPtr& item : items) EXPECT_DOUBLE_EQ(item->percent, 0.5);
}

// Five items for four places, with the missing file in front. The last picture can reach the
// client only if the failed preparation gives its place back, so four gated calls prove that the
// queue moved on.
TEST_F(UploadQueueTest, APreparationThatGivesNoFileEndsItsTaskAndTheQueueGoesOn) {
    useGatedClient();
    QList<FileItemPtr> items = pictures(4);
    // The file gone.png is not written in this test. It is put first so that it is among the first
    // four taken on.
    items.prepend(FileItem::fromPath(_home.file(QStringLiteral("gone.png"))));
    int reportedFailures = 0;
    auto listener = FileUploadProcessor::makeListener([&](const FileItemPtr& item) {
        // Items are compared by pointer, so this counts notices about the missing file's item
        // alone. The expected total of 1 shows that the failure is announced once, not repeated as
        // the other tasks end.
        if (item == items[0] && item->status == FileItem::kStatusFailed) ++reportedFailures;
    });
    imageUploadProcessor().addCallback(listener);
    imageUploadProcessor().addUploadFiles(items);
    // The fifth item starts once the missing file's task has ended.
    ASSERT_TRUE(waitUntil([&] { return _calls.size() == 4; }));
    for (const auto& call : _calls) GatedStorageClient::release(call, StorageUploadResult{true, {}, {}, "{}"});
    // The missing item is left out of the wait with mid(1) and checked on its own below.
    ASSERT_TRUE(waitUntil([&] { return allEnded(items.mid(1)); }));
    EXPECT_EQ(items[0]->status, FileItem::kStatusFailed);
    EXPECT_FALSE(items[0]->isPrepared());
    EXPECT_EQ(reportedFailures, 1);
    EXPECT_EQ(countStatus(items, FileItem::kStatusDone), 4);
    EXPECT_EQ(imageUploadProcessor().taskCount(), 0);
}

// All six items have to fail, including the two beyond the four places, so a token failure does
// not leave later items waiting.
TEST_F(UploadQueueTest, WithoutATokenEveryWaitingItemFailsAfterOneRetry) {
    // The gated client is not installed in this test, so an upload started by mistake would show
    // up at the server as a storage/upload request.
    ASSERT_TRUE(_server->script({{"path", "common/uploadtoken"}, {"ec", 500}, {"em", "no token today"}}));
    const QList<FileItemPtr> items = pictures(6);
    imageUploadProcessor().addUploadFiles(items);
    ASSERT_TRUE(waitUntil([&] { return countStatus(items, FileItem::kStatusFailed) == 6; }));
    EXPECT_TRUE(_toasts.texts.contains(QStringLiteral("Zelto: upload token error.")));
    // The first request and one retry, shared by all six items; a retry for each item would have
    // given 12.
    EXPECT_EQ(requestsTo("common/uploadtoken").size(), 2);
    EXPECT_TRUE(requestsTo("storage/upload").isEmpty());
    // Such items have no key, so no panel can save them.
    for (const FileItemPtr& item : items) EXPECT_FALSE(item->isPrepared());
}

TEST_F(UploadQueueTest, TheTokenIsReusedForAnHourPerLocation) {
    // A constant initialised with a literal, so the lambda below can use it without a capture. In
    // seconds it is 1,800,000,000.
    const qint64 nowMs = 1'800'000'000'000;
    zelto::clock::setForTests([] { return nowMs; });
    struct Case {
        qint64 ageSeconds;
        bool overseas;
        bool expectCached;
    };
    // The limit includes its last second: a token 3600 seconds old is reused and one of 3601 is
    // fetched anew. In the third case the token is only 10 seconds old, but it lies under the
    // other location's keys and must not be found.
    const Case cases[] = {{3600, false, true}, {3601, false, false}, {10, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "age " << c.ageSeconds << (c.overseas ? " overseas" : " mainland"));
        // Clears the recorded requests, so that the count below belongs to this case alone;
        // otherwise the third case would also count the second one's request.
        ASSERT_TRUE(_server->reset());
        // The cache was filled under the mainland's keys.
        ImageHostConfig::updateLocation(false);
        KV::saveSysInt(QStringLiteral("qiniu_upload_tokentime_1"), nowMs / 1000 - c.ageSeconds);
        KV::saveSysString(QStringLiteral("qiniu_upload_token_1"), QStringLiteral("cached-token"), true);
        // The switch comes after the cache is filled, so in the overseas case the lookup uses
        // other keys than the ones just written.
        ImageHostConfig::updateLocation(c.overseas);

        const std::optional<QString> token = QCoro::waitFor(imageUploadProcessor().getUploadToken());
        ASSERT_TRUE(token);
        EXPECT_EQ(*token == QLatin1String("cached-token"), c.expectCached);
        EXPECT_EQ(requestsTo("common/uploadtoken").size(), c.expectCached ? 0 : 1);
        if (!c.expectCached) {
            const auto request = requestsTo("common/uploadtoken").value(0);
            EXPECT_EQ(request["form"]["dt"], "1");
            EXPECT_EQ(request["form"]["location"], c.overseas ? "xp" : "");
            // timeKey() is read under the case's own location. The stored time is the test clock
            // in whole seconds, so the new token's hour starts at the fetch.
            EXPECT_EQ(KV::getSysInt(UploadTokenStore::timeKey()), nowMs / 1000);
        }
    }
}

TEST_F(UploadQueueTest, TheTokenIsStoredEncryptedAndDroppedWhenTheAccountChanges) {
    // Capture begins before the token is requested, so that lines logged during the fetch are
    // searched too.
    logger::captureForTests(true);
    const std::optional<QString> token = QCoro::waitFor(imageUploadProcessor().getUploadToken());
    ASSERT_TRUE(token);
    EXPECT_EQ(KV::getSysString(UploadTokenStore::tokenKey(), true), token);
    // The flag says whether the value is decrypted on reading. Without it the stored form comes
    // back, which must differ from the token.
    EXPECT_NE(KV::getSysString(UploadTokenStore::tokenKey(), false), token);
    QFile store(KV::storePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    // Looks at the raw bytes of the store as well, since a check through KV would not notice a
    // plain copy kept under some other key.
    EXPECT_FALSE(store.readAll().contains(token->toUtf8()));
    for (const QString& line : logger::capturedLines()) EXPECT_FALSE(line.contains(*token)) << line.toStdString();

    // Sent after the checks on the stored value, because it removes both the token and its time.
    // If only one of them went, cached() could still look right, so the two keys are checked
    // separately.
    eventBus().sendEvent(QStringLiteral("account.change"), false);
    EXPECT_FALSE(UploadTokenStore::cached());
    EXPECT_FALSE(KV::containsKey(UploadTokenStore::tokenKey()));
    EXPECT_FALSE(KV::containsKey(UploadTokenStore::timeKey()));
    logger::captureForTests(false);
}

TEST_F(UploadQueueTest, ImagesArePreparedAsJpegInPrivateUniqueFiles) {
    struct Case {
        const char* format;
        bool reencoded;
    };
    // A PNG is turned into a JPEG, while a WebP keeps its bytes although its temporary file is
    // also named .jpg. The name alone thus does not tell the format of a prepared file.
    for (const Case c : {Case{"png", true}, Case{"webp", false}}) {
        SCOPED_TRACE(c.format);
        const QString source = writePicture(QStringLiteral("in.") + QString::fromLatin1(c.format), c.format);
        QFile in(source);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray original = in.readAll();
        FileItemPtr item = FileItem::fromPath(source);
        // preProcessFile() is called directly here, without the queue, so the test supplies the
        // key and the log that the preparation writes its steps to.
        item->fileKey = QStringLiteral("k");
        FileUploadLogManager::updateLog(QStringLiteral("k"), std::make_shared<FileUploadLog>());

        const std::optional<QString> first = QCoro::waitFor(ImageFileProcess().preProcessFile(item));
        // The same item is prepared again straight away, so a file name built only from the time
        // in seconds would collide.
        const std::optional<QString> second = QCoro::waitFor(ImageFileProcess().preProcessFile(item));
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, *second) << "two preparations in one second get two files";
        EXPECT_TRUE(first->endsWith(QLatin1String("_zttmp.jpg")));
        EXPECT_EQ(QFileInfo(*first).absolutePath(), QDir(ImageFileProcess::tempFolder()).absolutePath());
        EXPECT_EQ(QFileInfo(ImageFileProcess::tempFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        QFile out(*first);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray prepared = out.readAll();
        if (c.reencoded) {
            // A JPEG file starts with these three bytes; decoding it as well shows that the
            // content is a whole picture and not just a matching start.
            EXPECT_TRUE(prepared.startsWith("\xFF\xD8\xFF"));
            EXPECT_FALSE(QImage::fromData(prepared).isNull());
        } else {
            EXPECT_EQ(prepared, original);
        }
        const auto& steps = FileUploadLogManager::getLog(QStringLiteral("k"))->steps();
        // Two steps for each of the two preparations. Steps 0 and 1 belong to the first, which is
        // why they are compared with its size and path.
        ASSERT_EQ(steps.size(), 4);
        EXPECT_TRUE(steps[0].message.startsWith(QStringLiteral("预处理图片 source-size: ") + QString::number(original.size())));
        EXPECT_EQ(steps[1].message, QStringLiteral("预处理图片完成 = %1 %2").arg(prepared.size()).arg(*first));
        // No upload runs here to clean up afterwards, so the test deletes both temporary files
        // itself.
        QFile::remove(*first);
        QFile::remove(*second);
    }
    // Data no decoder here reads (a HEIF photo on this system) goes up as it came.
    const QByteArray heif = QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) + QByteArray(64, '\x5a');
    const image_codec::CompressedImage kept = image_codec::compressToJpeg(heif, 80);
    EXPECT_FALSE(kept.reencoded);
    EXPECT_EQ(kept.bytes, heif);
}

// A file of another format than a bill image's (an SVG named .jpg) is not
// prepared: the reason is in its upload log, and nothing goes up.
TEST_F(UploadQueueTest, AFileOfAnotherFormatIsRefusedAtPreparation) {
    const QString source = _home.file(QStringLiteral("drawing.jpg"));
    QFile out(source);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>");
    // Closing writes out what is still buffered, so the preparation reads the complete drawing.
    out.close();
    FileItemPtr item = FileItem::fromPath(source);
    item->fileKey = QStringLiteral("svg");
    FileUploadLogManager::updateLog(QStringLiteral("svg"), std::make_shared<FileUploadLog>());

    EXPECT_FALSE(QCoro::waitFor(ImageFileProcess().preProcessFile(item)));
    const auto& steps = FileUploadLogManager::getLog(QStringLiteral("svg"))->steps();
    // The opening step and the reason for the refusal; no completion step follows.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[1].message, QStringLiteral("预处理图片失败: not a JPEG, PNG, WebP, GIF, BMP or HEIC picture"));
    EXPECT_TRUE(QDir(ImageFileProcess::tempFolder()).entryList(QDir::Files).isEmpty());
}

// Runs the whole path without the gated client: preparation, upload to the test server, log and
// cache. It then compares what the server stored with what was kept locally.
TEST_F(UploadQueueTest, AFinishedUploadIsStoredAndSeedsTheImageCache) {
    const FileItemPtr item = FileItem::fromPath(writePicture(QStringLiteral("photo.png"), "png"));
    imageUploadProcessor().addUploadFiles({item});
    ASSERT_TRUE(waitUntil([&] { return item->status == FileItem::kStatusDone && !item->path; }));

    ASSERT_TRUE(item->fileKey);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(*item->fileKey).hasMatch());
    EXPECT_TRUE(item->isPrepared());
    EXPECT_TRUE(QDir(ImageFileProcess::tempFolder()).isEmpty()) << "the temporary file is deleted";

    const TestServer::Reply stored = _server->call("GET", QStringLiteral("storage/") + *item->fileKey + "!webporigin");
    ASSERT_EQ(stored.status, 200);
    EXPECT_TRUE(stored.body.startsWith("\xFF\xD8\xFF"));
    const QString url = *Bill::getImageUrls(item->fileKey, false);
    EXPECT_TRUE(url.startsWith(_server->baseUrl() + "storage/"));
    QFile cached(NetworkImageCache::instance().cacheFilePath(url));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The cache must hold exactly the bytes the server returns, under the file name belonging to
    // the item's display address, so that the picture can be shown from it.
    EXPECT_EQ(cached.readAll(), stored.body);

    QStringList steps;
    for (const auto& step : FileUploadLogManager::getLog(item->fileKey)->steps()) steps.append(step.message);
    const QStringList expected = {QStringLiteral("预处理图片 source-size:"), QStringLiteral("预处理图片完成 = "),
                                  QStringLiteral("开始上传图片:uploadPath="), QStringLiteral("上传状态变更：status=init"),
                                  QStringLiteral("上传状态变更：status=uploading")};
    // Five known opening steps, the two closing ones checked below, and at least one more in
    // between. The number in the middle is left open, so only the ends are compared by position.
    ASSERT_GE(steps.size(), expected.size() + 3);
    // Only the beginnings are compared, since sizes, paths and the like differ from run to run.
    for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_TRUE(steps[i].startsWith(expected[i])) << steps[i].toStdString();
    EXPECT_TRUE(steps[steps.size() - 2].startsWith(QStringLiteral("文件上传完毕，原始响应数据 {\"key\"")));
    EXPECT_TRUE(steps.last().startsWith(QStringLiteral("上传完成！result=true,耗时=")));
    EXPECT_TRUE(UserLogDao().listAll().isEmpty());
}

TEST_F(UploadQueueTest, AFailedUploadIsLoggedAndKeepsItsKey) {
    ASSERT_TRUE(_server->script({{"path", "storage/upload"}, {"http_status", 500}}));
    const FileItemPtr item = FileItem::fromPath(writePicture(QStringLiteral("photo.png"), "png"));
    imageUploadProcessor().addUploadFiles({item});
    ASSERT_TRUE(waitUntil([&] { return item->status == FileItem::kStatusFailed && !item->path; }));

    ASSERT_TRUE(item->fileKey);
    // Having a key is not enough to count as prepared: the failed item keeps its key, which still
    // leads to its log, but it must not pass as uploaded.
    EXPECT_FALSE(item->isPrepared());
    EXPECT_TRUE(QDir(ImageFileProcess::tempFolder()).isEmpty());
    const QString error = QStringLiteral("上传错误，StorageError:type=serverError;code=500;message=HTTP 500");
    QStringList steps;
    for (const auto& step : FileUploadLogManager::getLog(item->fileKey)->steps()) steps.append(step.message);
    EXPECT_TRUE(steps.contains(error)) << steps.join('\n').toStdString();
    EXPECT_TRUE(steps.last().startsWith(QStringLiteral("上传完成！result=false")));

    const auto rows = UserLogDao().listAll();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->tag, QStringLiteral("ImageUploadError"));
    // The location is empty for the mainland, the same value that the token request sends for it.
    EXPECT_EQ(rows[0]->message, QStringLiteral("location=;error=") + error);
}

// The token is put into both the error message and the raw reply, the two places from which a
// service's answer could carry it into a log. The step log and the stored user log are then both
// searched.
TEST_F(UploadQueueTest, TheTokenIsScrubbedFromErrorsAndReplies) {
    useGatedClient();
    const FileItemPtr item = FileItem::fromPath(writePicture(QStringLiteral("photo.png"), "png"));
    imageUploadProcessor().addUploadFiles({item});
    ASSERT_TRUE(waitUntil([&] { return _calls.size() == 1; }));
    const QString token = _calls[0].token;
    ASSERT_FALSE(token.isEmpty());
    GatedStorageClient::release(
        _calls[0], StorageUploadResult{false, StorageError{"unauthorized", 401, "token " + token + " expired"}, {},
                                       "{\"token\":\"" + token.toUtf8() + "\"}"});
    ASSERT_TRUE(waitUntil([&] { return item->status == FileItem::kStatusFailed && !item->path; }));
    for (const auto& step : FileUploadLogManager::getLog(item->fileKey)->steps())
        EXPECT_FALSE(step.message.contains(token)) << step.message.toStdString();
    const auto rows = UserLogDao().listAll();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0]->message.contains(token));
    // Only the token itself is replaced; the words around it stay, so the error can still be
    // understood.
    EXPECT_TRUE(rows[0]->message.contains(QStringLiteral("token *** expired")));
}

// The storage client itself: parts, and the service's refusals.
TEST_F(UploadQueueTest, TheHttpClientSendsLargeFilesInPartsAndReportsRefusals) {
    // The client is called directly below, so a token the server accepts is fetched first; the
    // forged one later is measured against it.
    const std::optional<QString> token = QCoro::waitFor(imageUploadProcessor().getUploadToken());
    ASSERT_TRUE(token);
    QByteArray bytes(int(2.5 * 1024 * 1024), '\0');
    // The pattern repeats every 251 bytes, which does not divide the part size of 1,048,576. Parts
    // swapped or sent twice would therefore change the content and fail the comparison. The
    // product passes 20 billion, so it needs the 64-bit index.
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) % 251);
    const QString path = _home.file(QStringLiteral("big.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    HttpObjectStorageClient client;
    StorageUploadOptions options;
    options.key = QStringLiteral("0123456789abcdef0123456789abcdef");
    options.partSizeMb = 1;
    double lastRatio = 0;
    options.onProgress = [&lastRatio](double ratio) { lastRatio = ratio; };
    const StorageUploadResult sent = QCoro::waitFor(client.putFile(path, *token, options));
    EXPECT_TRUE(sent.success) << sent.rawReply.toStdString();
    EXPECT_DOUBLE_EQ(lastRatio, 1.0);
    // 2.5 MiB in parts of 1 MiB gives two full parts and one half, so three requests.
    EXPECT_EQ(requestsTo("storage/upload").size(), 3);
    EXPECT_EQ(_server->call("GET", QStringLiteral("storage/") + options.key).body, bytes);

    struct Refusal {
        QString token;
        QString key;
        int code;
        const char* type;
    };
    // Each case spoils one thing only: a wrong token with the good key, then the good token with a
    // key that climbs out of its folder. The code and type can so be traced to that one cause.
    for (const Refusal& r : {Refusal{QStringLiteral("forged"), options.key, 401, "unauthorized"},
                             Refusal{*token, QStringLiteral("../escape"), 400, "badRequest"}}) {
        StorageUploadOptions refused;
        refused.key = r.key;
        const StorageUploadResult result = QCoro::waitFor(client.putFile(path, r.token, refused));
        EXPECT_FALSE(result.success);
        ASSERT_TRUE(result.storageError) << r.code;
        EXPECT_EQ(result.storageError->code, r.code);
        EXPECT_EQ(result.storageError->type, QString::fromLatin1(r.type));
    }
    StorageUploadOptions missing;
    missing.key = options.key;
    // A local file that does not exist is reported in otherError, whereas the refusals above
    // arrive as a storageError with the service's code.
    const StorageUploadResult noFile = QCoro::waitFor(client.putFile(_home.file("none.jpg"), *token, missing));
    EXPECT_FALSE(noFile.success);
    EXPECT_TRUE(noFile.otherError);
}

}  // namespace
