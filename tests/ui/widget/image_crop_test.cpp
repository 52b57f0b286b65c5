// The image crop page: loading, the frame's ratio, the first zoom, the
// guard on Save, and the JPEG file it writes.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/functions/crash_upload_sink.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "ui/widget/image_crop_page.h"
#include "ui/widget/image_crop_view.h"
#include "ui/widget/picker_fixture.h"

namespace {

// Only text handed to uploadCrash is kept, while reportManagedError is dropped, so the size of
// texts counts crash uploads alone.
class CropRecordingCrashSink : public CrashUploadSink {
public:
    void uploadCrash(const QString& text) override { texts.append(text); }
    void reportManagedError(const QString&) override {}
    QStringList texts;
};

// Each test gets its own temporary folder as TMPDIR, so the crop folder starts out absent and
// nothing carries over from one test to the next. The sinks are members installed by address,
// which is why TearDown has to uninstall them before the fixture object goes away.
class ImageCropTest : public PickerFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(_temp.isValid());
        _oldTmp = qgetenv("TMPDIR");
        // TMPDIR changes before the base SetUp runs and before a page exists, so whatever asks for
        // the temporary path later lands inside _temp.
        qputenv("TMPDIR", _temp.path().toUtf8());
        PickerFixture::SetUp();
        ToastSink::install(&_toasts);
        CrashUploadSink::install(&_crashes);
        // A 400 by 300 picture, red on the left half and blue on the right.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The unnamed painter is destroyed at the end of this statement. That ends the painting
        // before the picture is saved.
        QPainter(&picture).fillRect(200, 0, 200, 300, Qt::blue);
        _picturePath = QDir(_temp.path()).filePath(QStringLiteral("picked.png"));
        ASSERT_TRUE(picture.save(_picturePath));
    }
    void TearDown() override {
        // Both sinks live in this object. Leaving them installed would keep pointers to destroyed
        // members.
        CrashUploadSink::install(nullptr);
        ToastSink::install(nullptr);
        PickerFixture::TearDown();
        qputenv("TMPDIR", _oldTmp);
    }

    // The page returned here may still be loading, since flush() does not wait for the picture;
    // callers wait for isLoaded() themselves. Every result goes into _results, where an empty
    // optional stands for a cancelled crop.
    ImageCropPage* open(int width, int height) {
        ImageCropPage* page = ImageCropPage::start(window.get(), _picturePath, width, height,
                                                   [this](const std::optional<QString>& r) { _results.append(r); });
        flush();
        return page;
    }
    // Runs the event loop in slices of up to 20 ms until the condition holds or 5 seconds of real
    // time have passed. A condition that already holds returns without handling events, and the
    // last check counts one that came true in the final slice.
    static bool waitFor(const std::function<bool()>& condition) {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
    // The input is PNG on purpose: a writer that merely copied the bytes into a .jpg file would
    // fail the JPEG checks.
    static QByteArray pngOf(const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QTemporaryDir _temp;
    QByteArray _oldTmp;
    QString _picturePath;
    RecordingToastSink _toasts;
    CropRecordingCrashSink _crashes;
    QList<std::optional<QString>> _results;
};

TEST_F(ImageCropTest, WritesRealJpegDataInAPrivateFolderWithoutOverwriting) {
    QImage image(50, 40, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 0));
    QString error;
    const std::optional<QString> path = ImageCropPage::writeCropFile(pngOf(image), 1718000000123, &error);
    ASSERT_TRUE(path) << error.toStdString();
    EXPECT_EQ(QFileInfo(*path).fileName(), QStringLiteral("tmp_crop_1718000000123.jpg"));
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(_temp.path()).filePath(QStringLiteral("zelto-crop")));
    // The owner must have all three rights, while the mask below fails on a single group or other
    // bit, so the folder has to be exactly private to the owner.
    const QFile::Permissions folder = QFileInfo(QFileInfo(*path).absolutePath()).permissions();
    EXPECT_TRUE(folder.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(folder & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                           QFile::ExeOther));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The .jpg ending proves nothing about the data, so the leading bytes are checked here and the
    // detected format and size below.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3)));
    QImageReader reader(*path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(50, 40));
    // The same name again is refused; the first file stays as it was.
    EXPECT_FALSE(ImageCropPage::writeCropFile(pngOf(image), 1718000000123, &error));
    QFile again(*path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
    // Bytes that are no picture are refused.
    EXPECT_FALSE(ImageCropPage::writeCropFile(QByteArray("not a picture"), 1718000000124, &error));
}

TEST_F(ImageCropTest, RefusesAFolderThatIsALink) {
    // The target is a real, empty folder, so a writer that followed the link would succeed and
    // leave a file in it.
    QDir(_temp.path()).mkdir(QStringLiteral("elsewhere"));
    // QFile::link takes the target first and the name of the link second.
    ASSERT_TRUE(QFile::link(QDir(_temp.path()).filePath(QStringLiteral("elsewhere")), ImageCropPage::cropFolder()));
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QString error;
    EXPECT_FALSE(ImageCropPage::writeCropFile(pngOf(image), 1, &error));
    // Returning failure is not enough; nothing may have been written through the link before the
    // refusal.
    EXPECT_TRUE(QDir(QDir(_temp.path()).filePath(QStringLiteral("elsewhere"))).isEmpty());
}

TEST_F(ImageCropTest, SaveCropsTheFrameAndClosesWithTheFile) {
    ImageCropPage* page = open(720, 720);
    ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    flush();
    ASSERT_NE(page->cropView(), nullptr);
    ASSERT_NE(page->saveButton(), nullptr);
    // A request for 720 by 720 gives a ratio of 1. Only the ratio is compared, since the frame's
    // size on screen depends on the window.
    const QRectF frame = page->cropView()->frameRect();
    EXPECT_NEAR(frame.width() / frame.height(), 1.0, 0.01);
    // The first zoom step is refused, the next one applies.
    const double scale = page->cropView()->scale();
    page->cropView()->zoomBy(1.5);
    EXPECT_EQ(page->cropView()->scale(), scale);
    page->cropView()->zoomBy(1.5);
    EXPECT_GT(page->cropView()->scale(), scale);
    // Moved to the left edge: the frame holds only red.
    page->cropView()->panBy(QPointF(10000, 0));
    // The page turns busy within the click itself and takes the Save button away, so a second
    // click has nothing to hit while the file is being written.
    page->saveButton()->click();
    EXPECT_TRUE(page->isBusy());
    EXPECT_EQ(page->saveButton(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !_results.isEmpty(); }));
    // The result must hold a path; an empty optional here would mean the page closed as if
    // cancelled.
    ASSERT_TRUE(_results.last());
    const QString path = *_results.last();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("tmp_crop_")));
    const QImage written(path);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.width(), written.height());
    // A square cut from a picture 300 high is at most 300 wide. Flush with the left edge, its
    // centre lies at x = 150 or less, inside the red half that ends at 200.
    const QColor centre = written.pixelColor(written.width() / 2, written.height() / 2);
    // JPEG is lossy, so the colour is held to limits and not to exact values.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.blue(), 60);
}

TEST_F(ImageCropTest, ASecondSaveWithinHalfASecondIsIgnored) {
    // The crop folder's name is taken by a file, so every save fails.
    QFile blocker(ImageCropPage::cropFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ImageCropPage* page = open(1080, 871);
    ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    const QRectF frame = page->cropView()->frameRect();
    EXPECT_NEAR(frame.width() / frame.height(), 1080.0 / 871.0, 0.01);
    // startCrop is called directly, so the guard is tested in the page itself and not through the
    // button.
    page->startCrop();
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    EXPECT_EQ(_toasts.texts, QStringList{S::current().image_crop_failed()});
    ASSERT_EQ(_crashes.texts.size(), 1);
    EXPECT_TRUE(_crashes.texts[0].startsWith(QStringLiteral("CropImage Error:")));
    // A failed save leaves the page open and reports no result, so the user can try again.
    EXPECT_TRUE(_results.isEmpty());
    flush();
    ASSERT_NE(page->saveButton(), nullptr);
    // The limit is exclusive: at exactly 500 ms a save is still ignored, and at 501 ms it goes
    // through.
    advanceMs(500);
    page->startCrop();
    EXPECT_FALSE(page->isBusy());
    advanceMs(1);
    page->startCrop();
    EXPECT_TRUE(page->isBusy());
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    // One toast for each failed run: the ignored call added none, and the third call really ran.
    EXPECT_EQ(_toasts.texts.size(), 2);
}

TEST_F(ImageCropTest, CancelWhileLoadingGivesNothing) {
    // open() is not used because its flush() could let the loading finish before the next check.
    ImageCropPage* page = ImageCropPage::start(window.get(), _picturePath, 720, 720,
                                               [this](const std::optional<QString>& r) { _results.append(r); });
    EXPECT_FALSE(page->isLoaded());
    page->cancelButton()->click();
    flush();
    // Cancelling reports once, with an empty optional, so the caller hears that the page has
    // closed.
    ASSERT_EQ(_results.size(), 1);
    EXPECT_FALSE(_results[0]);
}

TEST_F(ImageCropTest, Renders) {
    renderLooks(QStringLiteral("image_crop"),
                [&] {
                    ImageCropPage* page = open(1080, 871);
                    // The wait makes the rendered image show the loaded picture and not the
                    // loading state.
                    waitFor([&] { return page->isLoaded(); });
                },
                [&] {
                    // The pointer from the first lambda is local to it, so the page is looked up
                    // again through the window.
                    if (auto* page = window->findChild<ImageCropPage*>()) page->cancelButton()->click();
                });
}

}  // namespace
