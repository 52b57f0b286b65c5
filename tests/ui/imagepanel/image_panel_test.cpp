// The image panel, its upload log sheet, the location and upload tips
// sheets, and the full-window preview: behaviour against a fake file
// dialog and a seeded image cache, and their renderings.
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QStringListModel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorofuture.h>

#include "bean/bill.h"
#include "core/functions/crash_upload_sink.h"
#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "imageupload/file_upload_log.h"
#include "imageupload/file_upload_processor.h"
#include "imageupload/file_uploaders.h"
#include "imageupload/item_picture.h"
#include "imageupload/network_image_cache.h"
#include "imageupload/object_storage_client.h"
#include "imageupload/upload_token_store.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"
#include "ui/common/file_selector.h"
#include "ui/common/imagepanel/image_item_widget.h"
#include "ui/common/imagepanel/image_location_sheet.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/common/imagepanel/uploadlog/file_upload_log_sheet.h"
#include "ui/common/imagepreview/image_load_log_widget.h"
#include "ui/common/imagepreview/image_preview_page.h"
#include "utils/clock.h"
#include "utils/login_session.h"

namespace {

// Ends with a slash because image names are appended to it directly.
const QString kPanelImageHost = QStringLiteral("https://billimg.example.com/");

// A test flips loggedIn while the session stays installed. The user id empties together with it,
// so the two answers cannot disagree.
class PanelSession final : public LoginSession {
public:
    bool loggedIn = true;
    bool isLoggedIn() const override { return loggedIn; }
    QString loginUserId() const override { return loggedIn ? QStringLiteral("4242") : QString(); }
};

// Answers at once with what the test has scripted, in place of a native dialog. It keeps what the
// caller offered, the extensions and the suggested file name, for checking afterwards. Only
// openFiles is counted in opened; saveFile leaves the counter alone.
class ScriptedFileSelector final : public FileSelector {
public:
    FilePick pick;
    // No value stands for a save dialog that the user cancelled.
    std::optional<QString> saveTo;
    int opened = 0;
    QString offeredName;
    FilePick openFiles(QWidget*, const FileTypeGroup& group) override {
        ++opened;
        extensions = group.extensions;
        return pick;
    }
    std::optional<QString> saveFile(QWidget*, const QString& suggestedName) override {
        offeredName = suggestedName;
        return saveTo;
    }
    QStringList extensions;
};

// Only texts given to uploadCrash are kept; managed errors are dropped, so they cannot disturb a
// comparison of the list.
class RecordingCrashSink final : public CrashUploadSink {
public:
    void uploadCrash(const QString& text) override { texts.append(text); }
    void reportManagedError(const QString&) override {}
    QStringList texts;
};

// Uploads that never end unless released: nothing leaves the machine.
class HeldStorageClient final : public ObjectStorageClient {
public:
    // The list of gates belongs to the fixture and is only pointed to, so it must outlive each
    // client made by the factory.
    explicit HeldStorageClient(std::vector<std::shared_ptr<QPromise<StorageUploadResult>>>* gates) : _gates(gates) {}
    // Each call adds a gate, reports 40 % progress and then suspends until someone finishes that
    // gate. The progress is sent before the wait, so a cell can show an upload under way for as
    // long as the test likes. The gate is shared with the list, so it stays valid in this
    // coroutine even if the list grows or is cleared.
    QCoro::Task<StorageUploadResult> putFile(QString, QString, StorageUploadOptions options) override {
        auto gate = std::make_shared<QPromise<StorageUploadResult>>();
        gate->start();
        _gates->push_back(gate);
        if (options.onProgress) options.onProgress(0.4);
        const StorageUploadResult result = co_await gate->future();
        co_return result;
    }

private:
    std::vector<std::shared_ptr<QPromise<StorageUploadResult>>>* _gates;
};

// Draws a 160 by 120 picture whose two colours tell the images apart in the renderings. The strip
// from y 80 down is painted last and covers the lowest part of the circle, which reaches y 84.
QImage panelPicture(QColor a, QColor b) {
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), a);
    painter.setBrush(b);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(110, 50), 34, 34);
    painter.fillRect(0, 80, 160, 40, b.darker(140));
    return image;
}

// Replaces the session, toasts, file dialog, crash sink and storage client with fakes that the
// test controls. An upload runs through the real processor as far as the storage client, where it
// waits in gates until the test or TearDown finishes it.
class ImagePanelTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        KV::init();
        Bill::setBillImageHost(kPanelImageHost);
        LoginSession::install(&session);
        ToastSink::install(&toasts);
        FileSelector::install(&selector);
        CrashUploadSink::install(&crashes);
        FileUploadProcessor::resetForTests();
        FileUploadLogManager::resetForTests();
        // A client kept from an earlier test would point to that test's gates, so clients are
        // dropped before the new factory is set.
        QiniuFileUploader::dropClients();
        NetworkImageCache::resetForTests();
        ObjectStorageClient::setFactoryForTests([this] { return std::make_unique<HeldStorageClient>(&gates); });
        // A fresh token, so no request leaves the machine.
        UploadTokenStore::save(QStringLiteral("panel-token"));
    }
    void TearDown() override {
        // The window goes first, so no widget is left to react when the held uploads end below.
        window.reset();
        flush();
        // Each upload still waiting is released so that its coroutine can end. A result is added
        // before finish, because the coroutine reads one as soon as it resumes. Gates that the
        // test has already finished ignore both calls.
        for (auto& gate : gates) {
            gate->addResult(StorageUploadResult{});
            gate->finish();
        }
        // Lets the resumed uploads run to their end while the processor and the fakes still exist.
        flush();
        FileUploadProcessor::resetForTests();
        // The factory captures this fixture, so it must be gone before the fixture is destroyed.
        ObjectStorageClient::setFactoryForTests({});
        NetworkImageCache::resetForTests();
        CrashUploadSink::install(nullptr);
        FileSelector::install(nullptr);
        ToastSink::install(nullptr);
        LoginSession::install(nullptr);
        Bill::setBillImageHost(QString());
        KV::resetForTests();
        ShellFixture::TearDown();
    }

    // Writes PNG data whatever the name says. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    QString writePicture(const QString& name, QColor a, QColor b) const {
        const QString path = home.file(name);
        EXPECT_TRUE(panelPicture(a, b).save(path, "png"));
        return path;
    }
    // A stored image whose bytes are already in the cache.
    FileItemPtr storedItem(const QString& key, QColor a, QColor b) {
        // Encoded as JPEG, which the save test relies on when it checks the first bytes of the
        // written file.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        panelPicture(a, b).save(&buffer, "jpeg");
        // Both forms of the address are seeded, with the flag off and on, so that neither one
        // needs the network. They hold the same bytes.
        NetworkImageCache::instance().putFile(*Bill::getImageUrls(key, false), bytes);
        NetworkImageCache::instance().putFile(*Bill::getImageUrls(key, true), bytes);
        return FileItem::fromKey(key);
    }

    // Waits (at most 30 s: decoding runs on a worker, slow under the sanitizers) until the condition holds.
    static bool waitFor(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(30000);
        // The condition is tested before the deadline and before any events run, so a condition
        // that already holds returns at once.
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents alone does not carry out deleteLater here, so objects waiting for
            // deletion are dealt with explicitly. Without this a condition that depends on one
            // being gone could run into the deadline.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // A page holding the panel under a title row, as an entry form hosts it.
    QWidget* hostPage(ImagePanelWidget* panel) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* row = new QWidget(page);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 12, 16, 12);
        rowLayout->addWidget(new QLabel(QStringLiteral("Images"), row));
        rowLayout->addStretch(1);
        // The indicator is built for the panel but sits in the title row, outside the panel's own
        // widget tree.
        rowLayout->addWidget(ImagePanelWidget::buildImageIndicator(panel, false, row));
        column->addWidget(row);
        column->addWidget(panel);
        column->addStretch(1);
        page->setAutoFillBackground(true);
        return page;
    }

    // Items without a picture source never load, so they count as finished; otherwise one empty
    // item would hold the wait until its deadline. A panel without cells counts as loaded too.
    static bool allPicturesLoaded(ImagePanelWidget* panel) {
        const auto cells = panel->cells();
        return std::all_of(cells.begin(), cells.end(), [](ImageItemWidget* cell) {
            return cell->pictureLoaded() || item_picture::sourceOf(*cell->item()) == item_picture::Source::None;
        });
    }

    TestHome home;
    PanelSession session;
    RecordingToastSink toasts;
    ScriptedFileSelector selector;
    RecordingCrashSink crashes;
    // One gate for each putFile call, in call order: gates[0] is the first upload, and a retry
    // gets a new gate after it.
    std::vector<std::shared_ptr<QPromise<StorageUploadResult>>> gates;
};

TEST_F(ImagePanelTest, ChoosingFilesTakesWhatFitsAndQueuesIt) {
    // Two images are there from the start, so of the ten files chosen below only four fit: 2 + 4 =
    // 6.
    auto* panel = new ImagePanelWidget(ImagePanelState::itemsFromKeys({QStringLiteral("a"), QStringLiteral("b")}));
    gotoPage(nav(), hostPage(panel));
    int changes = 0;
    QObject::connect(panel, &ImagePanelWidget::imagesChanged, [&changes] { ++changes; });

    struct Case {
        const char* name;
        bool loggedIn;
        FilePick pick;
        int expectImages;
        int expectDialogs;
        QString expectToast;
    };
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten.append(writePicture(QStringLiteral("c%1.png").arg(i), Qt::darkCyan, Qt::yellow));
    // The cases share one panel and run in order. The one that fills it must come last, because a
    // full panel has no add cell left to click. The logged-out case offers ten files as well, to
    // show that the login check comes before the dialog.
    const Case cases[] = {
        {"logged out", false, {ten, {}}, 2, 0, QStringLiteral("Please log in first")},
        {"cancelled", true, {{}, {}}, 2, 1, QString()},
        {"dialog failed", true, {{}, QStringLiteral("no portal")}, 2, 1, S::current().image_pick_failed()},
        {"ten chosen", true, {ten, {}}, 6, 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.loggedIn = c.loggedIn;
        selector.pick = c.pick;
        selector.opened = 0;
        toasts.texts.clear();
        // The add cell is asked for again in each round, not kept, since the panel may have
        // changed in between.
        QTest::mouseClick(panel->addCell(), Qt::LeftButton);
        flush();
        EXPECT_EQ(selector.opened, c.expectDialogs);
        EXPECT_EQ(panel->images().size(), c.expectImages);
        // value(0) gives an empty string when there was no toast, so an empty expectation means
        // that nothing was shown.
        EXPECT_EQ(toasts.texts.value(0), c.expectToast);
        EXPECT_EQ(topRoute(), nullptr) << "no loading card stays open";
    }
    EXPECT_EQ(selector.extensions, ImagePanelWidget::kImageExtensions);
    // Only the dialog that failed with a message is reported. A cancelled one leaves neither a
    // toast nor a report.
    EXPECT_EQ(crashes.texts, QStringList{QStringLiteral("no portal")});
    // The four images taken together raise one signal, and the three cases that added nothing
    // raise none.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(panel->addCell(), nullptr) << "six images: no add cell";
    // The new images went to the queue: four at once, the rest wait.
    ASSERT_TRUE(waitFor([this] { return gates.size() == 4; }));
    EXPECT_FALSE(panel->isImagePrepared());
    EXPECT_FALSE(panel->checkImagesPrepared());
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Image is still uploading"));
    // The title row lies outside the panel, so the search starts from the window.
    auto* count = panel->window()->findChild<QLabel*>(QStringLiteral("imageCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("6"));
}

TEST_F(ImagePanelTest, CellsFollowTheirUploadAndTheSaveCheckWaitsForIt) {
    // Used only to carry the path into the scripted dialog. The item followed below is the one
    // read from the panel's second cell.
    const FileItemPtr fresh = FileItem::fromPath(writePicture(QStringLiteral("n.png"), Qt::darkGreen, Qt::white));
    auto* panel = new ImagePanelWidget({storedItem(QStringLiteral("s1"), Qt::darkBlue, Qt::cyan)});
    gotoPage(nav(), hostPage(panel));
    session.loggedIn = true;
    selector.pick = {{*fresh->path}, {}};
    QTest::mouseClick(panel->addCell(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return gates.size() == 1; }));
    // Cell 0 is the stored image and cell 1 the new one. value() gives null instead of failing
    // when the cell is missing, and the next check catches that.
    ImageItemWidget* cell = panel->cells().value(1);
    ASSERT_NE(cell, nullptr);
    const FileItemPtr item = cell->item();
    // The first progress report shows it uploading.
    ASSERT_TRUE(waitFor([&] { return cell->shownStatus() == FileItem::kStatusUploading; }));
    EXPECT_TRUE(cell->showsProgress());
    EXPECT_FALSE(panel->isImagePrepared()) << "an upload under way is not ready to save";
    EXPECT_FALSE(panel->cells().value(0)->showsProgress()) << "a stored image shows no ring";

    // Finishing the gate resumes putFile with a server error, which must move the item from
    // uploading to failed.
    gates[0]->addResult(StorageUploadResult{false, StorageError{"serverError", 500, "down"}, {}, {}});
    gates[0]->finish();
    ASSERT_TRUE(waitFor([&] { return cell->shownStatus() == FileItem::kStatusFailed; }));
    EXPECT_TRUE(cell->showsFailure());
    EXPECT_FALSE(panel->isImagePrepared()) << "a failed image is never saved";
    // The failed cell offers to upload again; the retry goes to the queue.
    panel->cells().value(1)->setFocus();
    // The key press stands for activating the cell. On a failed image it opens a route with the
    // offer to retry, not the preview.
    QTest::keyClick(cell, Qt::Key_Return);
    flush();
    ASSERT_NE(topRoute(), nullptr);
    // Just any button of the route, used to make the failure message below more telling.
    auto* retry = topRoute()->findChild<QPushButton*>(QString(), Qt::FindChildrenRecursively);
    QPushButton* confirm = nullptr;
    // The retry button is found by its translated text, so this follows the current language.
    for (QPushButton* button : topRoute()->findChildren<QPushButton*>())
        if (button->text() == S::current().image_upload_retry()) confirm = button;
    ASSERT_NE(confirm, nullptr) << (retry ? retry->text().toStdString() : "");
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The retry calls putFile afresh and so adds a second gate; the first one stays finished.
    ASSERT_TRUE(waitFor([this] { return gates.size() == 2; }));
    gates[1]->addResult(StorageUploadResult{true, {}, {}, "{}"});
    gates[1]->finish();
    // Both are awaited, the done status and the release of the local path. After that the item is
    // known by its file key alone.
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::kStatusDone && !item->path; }));
    EXPECT_TRUE(panel->isImagePrepared());
    const auto keys = panel->getImageKeys();
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->size(), 2);
    // Keys come in cell order, the stored image first and the uploaded one after it.
    EXPECT_EQ(panel->imageKeyList(), (QStringList{QStringLiteral("s1"), *item->fileKey}));
    panel->clearImages();
    // An empty panel gives no value at all, not an empty list.
    EXPECT_FALSE(panel->getImageKeys());
}

TEST_F(ImagePanelTest, ALongPressOpensTheUploadLogOrSaysThereIsNone) {
    auto* panel = new ImagePanelWidget({storedItem(QStringLiteral("s1"), Qt::darkBlue, Qt::cyan)});
    gotoPage(nav(), hostPage(panel));
    ImageItemWidget* cell = panel->cells().value(0);
    // Sent directly to the cell, as the platform would do for a long press or a right click.
    // sendEvent does not take ownership, so the same event can be sent a second time below.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(30, 30), cell->mapToGlobal(QPoint(30, 30)));
    QCoreApplication::sendEvent(cell, &menu);
    flush();
    // Nothing is logged under s1 yet, so the user gets a toast and no sheet opens.
    EXPECT_EQ(toasts.texts, QStringList{S::current().image_no_log()});
    EXPECT_EQ(topRoute(), nullptr);

    auto log = std::make_shared<FileUploadLog>();
    // The clock is fixed only while the step is added, so that its time stamp is known:
    // 1741132800000 ms is midnight UTC on 5 March 2025.
    zelto::clock::setForTests([] { return qint64(1741132800000); });
    log->addStep(QStringLiteral("开始上传图片:uploadPath=/tmp/x_zttmp.jpg"));
    zelto::clock::setForTests({});
    // Filed under the item's key, which is how the cell finds its log on the second press.
    FileUploadLogManager::updateLog(QStringLiteral("s1"), log);
    QCoreApplication::sendEvent(cell, &menu);
    flush();
    ASSERT_NE(topRoute(), nullptr);
    auto* sheet = topRoute()->findChild<FileUploadLogSheet*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->model()->rowCount(), 1);
    {
        // The line shows local time, so the zone is pinned: in UTC it reads 00:00:00, while eight
        // hours further east it would read 08:00:00.
        ScopedTimeZone utc("UTC");
        EXPECT_EQ(FileUploadLogSheet::lineOf(log->steps()[0]),
                  QStringLiteral("2025-03-05 00:00:00 开始上传图片:uploadPath=/tmp/x_zttmp.jpg"));
    }
}

TEST_F(ImagePanelTest, TheLocationSheetMarksTheStoredChoiceAndSwitchesIt) {
    // Sets the starting choice explicitly, so the test does not depend on the default.
    ImageHostConfig::updateLocation(false);
    ImageLocationSheet::open(window.get());
    flush();
    auto* sheet = topRoute()->findChild<ImageLocationSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->chinaOption()->isChecked());
    EXPECT_FALSE(sheet->overseasOption()->isChecked());
    // Choosing an option stores it and closes the sheet in one step, without a separate confirm.
    QTest::mouseClick(sheet->overseasOption(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(ImageHostConfig::isOverseas());
    EXPECT_EQ(topRoute(), nullptr);
    // Puts the choice back, so the overseas setting does not stay behind.
    ImageHostConfig::updateLocation(false);

    // The callback must run on confirm, and the sheet must close as well.
    bool confirmed = false;
    UploadImageTipsSheet::open(window.get(), [&confirmed] { confirmed = true; });
    flush();
    auto* tips = topRoute()->findChild<UploadImageTipsSheet*>();
    ASSERT_NE(tips, nullptr);
    QTest::mouseClick(tips->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_TRUE(UploadImageTipsSheet::policyLink().endsWith(QStringLiteral("/other/image_policy.html")));
}

TEST_F(ImagePanelTest, ThePreviewZoomsWithinBoundsAndSavesStoredImages) {
    const FileItemPtr local = FileItem::fromPath(writePicture(QStringLiteral("l.png"), Qt::darkRed, Qt::yellow));
    // Three kinds of source: a stored image with seeded bytes, a local file, and an address whose
    // bytes are not in the cache. Only the first is awaited, since its load can succeed without
    // the network.
    const QList<FileItemPtr> items = {storedItem(QStringLiteral("s1"), Qt::darkBlue, Qt::cyan), local,
                                      FileItem::fromUrl(kPanelImageHost + QStringLiteral("missing!webporigin"))};
    ImagePreviewPage::open(window.get(), 0, items);
    flush();
    auto* page = topRoute()->findChild<ImagePreviewPage*>();
    ASSERT_NE(page, nullptr);
    ImageGalleryView* gallery = page->gallery();
    ASSERT_TRUE(waitFor([gallery] { return gallery->page(0).loaded; }));
    ASSERT_NE(page->thumbnails(), nullptr);

    // Zoom is held between 1 and 4: 0.2 becomes 1.0 and 9.0 becomes 4.0, while 2.5 passes
    // unchanged. The last pair brings it back to 1.0, where the key checks below begin.
    for (const auto& [asked, expected] : {std::pair{0.2, 1.0}, {2.5, 2.5}, {9.0, 4.0}, {1.0, 1.0}}) {
        gallery->setZoom(asked);
        EXPECT_DOUBLE_EQ(gallery->zoom(), expected) << asked;
    }
    QTest::keyClick(gallery, Qt::Key_Plus);
    EXPECT_GT(gallery->zoom(), 1.0);
    QTest::keyClick(gallery, Qt::Key_0);
    EXPECT_DOUBLE_EQ(gallery->zoom(), 1.0);

    // Save shows for the stored image only.
    EXPECT_FALSE(page->saveAction()->isHidden());
    QTest::keyClick(gallery, Qt::Key_Right);
    EXPECT_EQ(page->currentIndex(), 1);
    EXPECT_TRUE(page->saveAction()->isHidden());
    // Back to the stored image, which the save cases need.
    gallery->setCurrentIndex(0);

    struct SaveCase {
        const char* name;
        std::optional<QString> target;
        QStringList toasts;
        bool written;
    };
    // Also read back after the loop, to look at the bytes that were written.
    const QString good = home.file(QStringLiteral("saved.jpg"));
    // Cancelling is silent and writes nothing. The unwritable target lies in a folder that does
    // not exist, so opening the file fails and the user is told.
    const SaveCase saves[] = {
        {"cancelled", std::nullopt, {}, false},
        {"saved", good, {S::current().image_saved()}, true},
        {"unwritable", home.file(QStringLiteral("no/such/dir/x.jpg")), {S::current().image_save_failed()}, false},
    };
    // The offered name contains the local date. Noon UTC keeps it at the 5th in any zone less than
    // twelve hours ahead of UTC, so the prefix check needs no fixed zone.
    zelto::clock::setForTests([] { return qint64(1741176000000); });  // 2025-03-05 12:00 UTC
    for (const SaveCase& c : saves) {
        SCOPED_TRACE(c.name);
        toasts.texts.clear();
        selector.saveTo = c.target;
        // The qualified name matters: the fixture has its own waitFor, which takes a condition and
        // not a task.
        QCoro::waitFor(page->saveCurrentImage());
        flush();
        EXPECT_EQ(toasts.texts, c.toasts);
        // A cancelled save has no path to look at.
        if (c.target) { EXPECT_EQ(QFile::exists(*c.target), c.written); }
        EXPECT_EQ(topRoute()->findChild<ImagePreviewPage*>(), page) << "the loading card is closed";
    }
    zelto::clock::setForTests({});
    EXPECT_TRUE(selector.offeredName.startsWith(QStringLiteral("Zelto_2025-03-05-")));
    {
        ScopedTimeZone utc("UTC");
        // The name joins the local date and the whole seconds: 1741176000000 ms gives 1741176000.
        EXPECT_EQ(ImagePreviewPage::suggestedSaveName(QDateTime::fromMSecsSinceEpoch(1741176000000)),
                  QStringLiteral("Zelto_2025-03-05-1741176000.jpg"));
    }
    QFile saved(good);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // These three bytes open a JPEG file, so the seeded picture was written and not an empty or
    // converted file.
    EXPECT_TRUE(saved.readAll().startsWith("\xFF\xD8\xFF"));

    // An item with nothing to save.
    page->gallery()->setCurrentIndex(1);
    // The local file has no address to save from. Its save action is hidden, but calling the save
    // directly must still end in a message.
    toasts.texts.clear();
    QCoro::waitFor(page->saveCurrentImage());
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Image url is empty")});

    // Its load log: the page of a stored image has one, with the host.
    ImageLoadLogWidget view(gallery->page(0).log, {});
    // Checked with ASSERT because first() must not be called on an empty list.
    ASSERT_FALSE(view.lines().isEmpty());
    EXPECT_EQ(view.lines().first(), QStringLiteral("Host: ") + kPanelImageHost);
    // A null log is allowed: the widget then has no lines and hides its subtitle.
    ImageLoadLogWidget none(nullptr, {});
    EXPECT_TRUE(none.lines().isEmpty());
    EXPECT_TRUE(none.subtitle()->isHidden());
}

TEST_F(ImagePanelTest, APreviewOfOneImageHasNoThumbnailsAndATapClosesIt) {
    ImagePreviewPage::open(window.get(), 0, {storedItem(QStringLiteral("s1"), Qt::darkBlue, Qt::cyan)});
    flush();
    auto* page = topRoute()->findChild<ImagePreviewPage*>();
    ASSERT_NE(page, nullptr);
    // With a single image there is nothing to switch between, so the strip is not built at all.
    EXPECT_EQ(page->thumbnails(), nullptr);
    QTest::mouseClick(page->gallery(), Qt::LeftButton);
    // Asks for the top route and not for the page, which may already be deleted once the route has
    // closed.
    ASSERT_TRUE(waitFor([this] { return topRoute() == nullptr; }));
}

TEST_F(ImagePanelTest, Renderings) {
    const QString dir = qEnvironmentVariable("ZELTO_SCREENSHOT_DIR");
    for (const ShellLook& look : kShellLooks) {
        SCOPED_TRACE(look.name);
        // Each look starts with its own window size and theme, and the name of the look ends each
        // picture's file name.
        openWindow(look.size);
        setDark(look.dark);
        gates.clear();
        // One cell in each state: stored, waiting, uploading, failed, done,
        // and an item with nothing to show.
        auto waiting = FileItem::fromPath(writePicture(QStringLiteral("w.png"), Qt::darkGreen, Qt::white));
        // The states are set on the items by hand, so no upload has to run and every cell keeps
        // its state while the picture is taken.
        auto uploading = FileItem::fromPath(writePicture(QStringLiteral("u.png"), QColor(0xFF8E24AA), Qt::yellow));
        uploading->status = FileItem::kStatusUploading;
        uploading->fileKey = QStringLiteral("0123456789abcdef0123456789abcdef");
        uploading->markUploadedHere();
        uploading->percent = 0.6;
        auto failed = FileItem::fromPath(writePicture(QStringLiteral("f.png"), QColor(0xFFEF6C00), Qt::white));
        failed->status = FileItem::kStatusFailed;
        failed->fileKey = QStringLiteral("fedcba9876543210fedcba9876543210");
        failed->markUploadedHere();
        // Comes from the seeded cache, so this cell has a real picture to show although nothing
        // was uploaded.
        auto done = storedItem(QStringLiteral("d1"), QColor(0xFF00897B), Qt::white);
        done->status = FileItem::kStatusDone;
        auto* panel = new ImagePanelWidget({storedItem(QStringLiteral("s1"), Qt::darkBlue, Qt::cyan), waiting, uploading,
                                            failed, done, std::make_shared<FileItem>()});
        gotoPage(nav(), hostPage(panel));
        // The empty item at the end has no source and does not hold up this wait.
        ASSERT_TRUE(waitFor([panel] { return allPicturesLoaded(panel); }));
        shot(QStringLiteral("image_panel_states_") + QString::fromLatin1(look.name));
        // Kept before the panel's route is popped. The items are shared pointers, so they stay
        // valid for the preview below.
        const QList<FileItemPtr> shown = panel->images();

        auto* few = new ImagePanelWidget({storedItem(QStringLiteral("s2"), Qt::darkMagenta, Qt::green)});
        popRoute(nav());
        gotoPage(nav(), hostPage(few));
        ASSERT_TRUE(waitFor([few] { return allPicturesLoaded(few); }));
        shot(QStringLiteral("image_panel_one_") + QString::fromLatin1(look.name));

        // Three images, s2 followed by the waiting and the uploading one, so that the thumbnail
        // strip appears, which a single image would not show.
        ImagePreviewPage::open(window.get(), 0, few->images() + shown.mid(1, 2));
        flush();
        auto* page = topRoute()->findChild<ImagePreviewPage*>();
        ASSERT_TRUE(waitFor([page] { return page->gallery()->page(0).loaded; }));
        QTest::qWait(60);
        shot(QStringLiteral("image_preview_") + QString::fromLatin1(look.name));
        // Closes the route that holds the preview, so the next sheet is not drawn over it.
        OverlayRoute::closeRouteOf(page);
        flush();

        auto log = std::make_shared<FileUploadLog>();
        for (const char* step : {"预处理图片 source-size: 48213 /home/ann/Pictures/receipt.png",
                                 "预处理图片完成 = 20117 /home/ann/.cache/Zelto/upload_tmp/17411760004211_a1B2c3_zttmp.jpg",
                                 "开始上传图片:uploadPath=/home/ann/.cache/Zelto/upload_tmp/17411760004211_a1B2c3_zttmp.jpg",
                                 "上传状态变更：status=init", "上传进度: 0.5", "上传进度: 1",
                                 "文件上传完毕，原始响应数据 {\"key\":\"0123456789abcdef0123456789abcdef\"}"})
            log->addStep(QString::fromUtf8(step));
        FileUploadLogSheet::open(window.get(), log);
        flush();
        shot(QStringLiteral("image_upload_log_") + QString::fromLatin1(look.name));
        popRoute(nav());
        flush();

        ImageLocationSheet::open(window.get());
        flush();
        shot(QStringLiteral("image_location_sheet_") + QString::fromLatin1(look.name));
        popRoute(nav());
        // An empty callback is enough, since the sheet is only drawn and then popped, without a
        // confirm.
        UploadImageTipsSheet::open(window.get(), {});
        flush();
        shot(QStringLiteral("image_upload_tips_") + QString::fromLatin1(look.name));
        popRoute(nav());
        flush();
    }
    (void)dir;
}

}  // namespace
