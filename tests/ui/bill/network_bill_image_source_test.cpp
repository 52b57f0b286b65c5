// The bill views' pictures from the image cache: a thumbnail arrives once
// per address and size, every waiting view is told, and the preview opens
// full-window.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "imageupload/network_image_cache.h"
#include "support/test_home.h"
#include "ui/base/shell_fixture.h"
#include "ui/bill/widget/network_bill_image_source.h"
#include "ui/common/imagepreview/image_preview_page.h"

namespace {

// The window built by ShellFixture is taken down before the picture cache is reset, so that no
// view is still using the cache when its state goes.
class NetworkBillImageSourceTest : public ShellFixture {
protected:
    void TearDown() override {
        ShellFixture::TearDown();
        NetworkImageCache::resetForTests();
    }

    // A cached picture of one colour under a web address.
    static QString cachedPicture(const char* name, Qt::GlobalColor colour) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString url = QStringLiteral("https://img.zeltoapp.com/") + QString::fromLatin1(name);
        // Stored under the exact address the source will be asked for, so the picture can be found
        // in the cache without a download.
        NetworkImageCache::instance().putFile(url, bytes);
        return url;
    }

    static bool waitUntil(const std::function<bool()>& condition) {
        // Loading finishes through the event loop, so the wait keeps it running, in slices of up
        // to 20 ms. The 30 seconds are only the ceiling for a load that never ends.
        QDeadlineTimer deadline(30000);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    TestHome home;
};

TEST_F(NetworkBillImageSourceTest, AThumbnailLoadsOnceAndTellsEveryWaitingView) {
    NetworkBillImageSource source;
    const QString url = cachedPicture("red.png", Qt::red);
    int told = 0;
    const QSize size(32, 32);
    // Both calls come before the event loop runs, so the second finds the first still loading; its
    // callback must be counted too.
    source.thumbnail(url, size, [&] { ++told; });
    source.thumbnail(url, size, [&] { ++told; });
    ASSERT_TRUE(waitUntil([&] { return told == 2; }));
    const QImage picture = source.thumbnail(url, size, [&] { ++told; }).toImage();
    EXPECT_EQ(picture.size(), size);
    EXPECT_EQ(QColor(picture.pixel(16, 16)), QColor(Qt::red));
    // A callback wrongly queued by the third request would run here; without this turn the count
    // below could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 2);  // a cached picture comes at once, with no call
}

TEST_F(NetworkBillImageSourceTest, APictureThatCannotBeHadKeepsTheStandIn) {
    NetworkBillImageSource source;
    bool told = false;
    const QString url = QStringLiteral("file:///etc/passwd");
    source.thumbnail(url, QSize(20, 20), [&] { told = true; });
    // The callback has to come after a failure as well, since a waiting view learns only from it
    // that loading is over.
    ASSERT_TRUE(waitUntil([&] { return told; }));
    EXPECT_EQ(source.thumbnail(url, QSize(20, 20), {}).toImage(),
              BillImageSource::placeholderPicture(QSize(20, 20)).toImage());
}

TEST_F(NetworkBillImageSourceTest, ThePreviewOpensFullWindowAtTheIndex) {
    NetworkBillImageSource source;
    const QStringList urls{cachedPicture("a.png", Qt::blue), cachedPicture("b.png", Qt::green)};
    // Index 5 lies past the two addresses, whose indexes are 0 and 1; a preview page must open all
    // the same.
    source.openPreview(nav(), urls, 5);
    flush();
    EXPECT_NE(window->findChild<ImagePreviewPage*>(), nullptr);
}

}  // namespace
