// Decoding and preparing bill images: the picture formats that are decoded
// at all (told from the content, whatever the name), the size limits read
// before decoding, the clipping and scaling at decode that keeps memory to
// the cell's size, the thinnest and widest picture of each format, and
// drawings drawn only where they show.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <functional>
#include <optional>

#include "imageupload/image_codec.h"
#include "support/test_home.h"
#include "support/thin_pictures.h"
#include "utils/logger.h"

namespace {

const QSize kImageCodecTestCell(144, 144);

QByteArray imageCodecTestEncode(const QImage& image, const char* format,
                                QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return out;
}

// A picture with a red centre on blue, so that a crop shows where it was taken.
QImage imageCodecTestPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(QRect(width / 2 - width / 10, height / 2 - height / 10, std::max(1, width / 5), std::max(1, height / 5)),
                     Qt::red);
    painter.end();
    return image;
}

quint32 imageCodecTestCrc(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray imageCodecTestBigEndian(quint32 value) {
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char(value >> shift));
    return out;
}

QByteArray imageCodecTestLittleEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i) out.append(char(value >> (8 * i)));
    return out;
}

// The header of a PNG of any size, with no pixels: enough to be measured.
QByteArray imageCodecTestPngHeader(quint32 width, quint32 height) {
    QByteArray ihdr = QByteArray("IHDR") + imageCodecTestBigEndian(width) + imageCodecTestBigEndian(height) +
                      QByteArray("\x01\x00\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += imageCodecTestBigEndian(13) + ihdr + imageCodecTestBigEndian(imageCodecTestCrc(ihdr));
    png += imageCodecTestBigEndian(0) + QByteArray("IDAT") + imageCodecTestBigEndian(imageCodecTestCrc("IDAT"));
    png += imageCodecTestBigEndian(0) + QByteArray("IEND") + imageCodecTestBigEndian(imageCodecTestCrc("IEND"));
    return png;
}

QByteArray imageCodecTestGifHeader(quint16 width, quint16 height) {
    QByteArray gif("GIF89a");
    gif += imageCodecTestLittleEndian(width, 2) + imageCodecTestLittleEndian(height, 2) + QByteArray("\x00\x00\x00", 3);
    gif += QByteArray(",") + QByteArray(4, '\0') + imageCodecTestLittleEndian(width, 2) +
           imageCodecTestLittleEndian(height, 2) + QByteArray(1, '\0');
    return gif + QByteArray(";");
}

QByteArray imageCodecTestBmpHeader(quint32 width, quint32 height) {
    QByteArray bmp("BM");
    bmp += imageCodecTestLittleEndian(54, 4) + QByteArray(4, '\0') + imageCodecTestLittleEndian(54, 4);
    bmp += imageCodecTestLittleEndian(40, 4) + imageCodecTestLittleEndian(width, 4) + imageCodecTestLittleEndian(height, 4);
    bmp += imageCodecTestLittleEndian(1, 2) + imageCodecTestLittleEndian(24, 2) + QByteArray(24, '\0');
    return bmp;
}

// The header of a lossless WebP of any size, with no pixels.
QByteArray imageCodecTestWebpHeader(quint32 width, quint32 height) {
    const QByteArray chunk = QByteArray("\x2f", 1) + imageCodecTestLittleEndian((width - 1) | ((height - 1) << 14), 4);
    const QByteArray vp8l = QByteArray("VP8L") + imageCodecTestLittleEndian(quint32(chunk.size()), 4) + chunk + QByteArray(1, '\0');
    return QByteArray("RIFF") + imageCodecTestLittleEndian(quint32(4 + vp8l.size()), 4) + QByteArray("WEBP") + vp8l;
}

// A 1x1 GIF of one red pixel (Qt writes no GIF).
QByteArray imageCodecTestRedGif() {
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                      35);
}

// An uncompressed 2x2 true-colour TGA, which has no signature to tell it by.
QByteArray imageCodecTestTga() {
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    tga[17] = 0x20;
    // The TrueVision 2.0 footer.
    return tga + QByteArray(12, '\x7f') + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

// The peak rise of the resident memory while `work` runs, in MiB; none where
// the system cannot tell.
std::optional<double> imageCodecTestPeakMiB(const std::function<void()>& work) {
    auto statusKib = [](const char* key) -> qint64 {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(QByteArray(key) + ':')) return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    };
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    const qint64 before = statusKib("VmRSS");
    if (before < 0 || !refs.open(QIODevice::WriteOnly) || refs.write("5") != 1) return std::nullopt;
    refs.close();
    work();
    return double(statusKib("VmHWM") - before) / 1024.0;
}

class ImageCodecTest : public ::testing::Test {
protected:
    void SetUp() override { logger::captureForTests(true); }
    void TearDown() override { logger::captureForTests(false); }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = _home.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static bool logged(const QString& text) {
        for (const QString& line : logger::capturedLines()) {
            if (line.contains(text)) return true;
        }
        return false;
    }

    TestHome _home;
};

// Only JPEG, PNG, WebP, GIF, BMP and HEIC are decoded, told from the first
// bytes: a picture of another format is refused whatever its name says,
// although Qt itself would read it.
TEST_F(ImageCodecTest, OnlyTheBillPictureFormatsAreDecodedWhateverTheName) {
    const QImage picture = imageCodecTestPicture(400, 300);
    const QString secret = write(QStringLiteral("secret.png"), imageCodecTestEncode(picture, "png"));
    const QByteArray svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                          "width='400' height='300'><image xlink:href='%1' width='400' height='300'/>"
                                          "</svg>")
                               .arg(secret)
                               .toUtf8();
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        bool decoded;
        bool qtReadsIt;  // the bytes are a real picture that Qt reads
        const char* qtFormat = nullptr;  // as this format (none: Qt's own guess)
    };
    const Case cases[] = {
        {"JPEG", "a.jpg", imageCodecTestEncode(picture, "jpeg"), true, true},
        {"PNG named .jpg", "b.jpg", imageCodecTestEncode(picture, "png"), true, true},
        {"WebP", "c.webp", imageCodecTestEncode(picture, "webp"), true, true},
        {"GIF", "d.gif", imageCodecTestRedGif(), true, true},
        {"BMP named .png", "e.png", imageCodecTestEncode(picture, "bmp"), true, true},
        {"SVG of a local picture named .jpg", "f.jpg", svg, false, true},
        {"TIFF named .jpg", "g.jpg", imageCodecTestEncode(picture, "tiff"), false, true},
        {"TGA named .jpg", "h.jpg", imageCodecTestTga(), false, true, "tga"},
        {"MNG named .png", "i.png", QByteArray("\x8aMNG\r\n\x1a\n", 8) + QByteArray(32, '\0'), false, false},
        {"text named .jpg", "j.jpg", QByteArray("not a picture at all"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.file, c.bytes);
        if (c.qtReadsIt) {
            ASSERT_FALSE(QImage::fromData(c.bytes, c.qtFormat).isNull()) << "the fixture is a real picture";
        }

        const QImage cell = image_codec::decodeFile(path, kImageCodecTestCell, true);
        EXPECT_EQ(!cell.isNull(), c.decoded);
        if (c.decoded) {
            EXPECT_EQ(cell.size(), kImageCodecTestCell);
        }

        const image_codec::CompressedImage prepared = image_codec::compressToJpeg(c.bytes, 80);
        if (c.decoded) {
            EXPECT_FALSE(prepared.refused);
            EXPECT_EQ(prepared.reencoded, QByteArray(c.name) != "WebP");
        } else {
            ASSERT_TRUE(prepared.refused);
            EXPECT_TRUE(prepared.refused->contains(QLatin1String("not a JPEG, PNG, WebP, GIF, BMP or HEIC picture")));
            EXPECT_TRUE(prepared.bytes.isEmpty()) << "nothing of it goes up";
        }
    }
    // A HEIC photo is of the list; where no decoder reads it, it goes up as it came.
    const QByteArray heic = QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) + QByteArray(64, '\x5a');
    const image_codec::CompressedImage kept = image_codec::compressToJpeg(heic, 80);
    EXPECT_FALSE(kept.refused);
    EXPECT_EQ(kept.bytes, heic);
}

// The size is read before any pixel: a picture above 100 megapixels or with
// a side above 30,000 is never decoded, however few bytes it takes.
TEST_F(ImageCodecTest, PicturesAboveTheSizeLimitsAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    const Case cases[] = {
        {"PNG 30001 wide", imageCodecTestPngHeader(30001, 1), true},
        {"PNG 30001 high", imageCodecTestPngHeader(1, 30001), true},
        {"PNG 65535 wide", imageCodecTestPngHeader(65535, 1), true},
        {"PNG of 100,010,000 pixels", imageCodecTestPngHeader(10001, 10000), true},
        {"GIF 40000 wide", imageCodecTestGifHeader(40000, 2), true},
        {"BMP of 120 megapixels", imageCodecTestBmpHeader(20000, 6000), true},
        {"PNG of exactly 100 megapixels, without pixels", imageCodecTestPngHeader(10000, 10000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logger::captureForTests(true);
        const QString path = write(QStringLiteral("big.png"), c.bytes);
        EXPECT_TRUE(image_codec::decodeFile(path, kImageCodecTestCell, true).isNull());
        EXPECT_EQ(logged(QStringLiteral("the picture is too large")), c.refused);
        const image_codec::CompressedImage prepared = image_codec::compressToJpeg(c.bytes, 80);
        EXPECT_EQ(prepared.refused.has_value(), c.refused);
        if (c.refused) {
            EXPECT_TRUE(prepared.refused->contains(QLatin1String("too large")));
        }
    }
}

// The decode clips and scales while it reads: a long, thin picture becomes
// the cell from its middle without ever being scaled whole, and a photo is
// cropped to its centre, turned upright by its orientation tag.
TEST_F(ImageCodecTest, TheCellIsClippedAndScaledAtDecode) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
        bool crop;
        QSize expected;
    };
    const QImage wide = imageCodecTestPicture(30000, 1);
    const QImage tall = imageCodecTestPicture(1, 30000);
    const QImage photo = imageCodecTestPicture(400, 300);
    const QImage landscape = imageCodecTestPicture(400, 200);
    const Case cases[] = {
        {"30000x1 PNG", imageCodecTestEncode(wide, "png"), kImageCodecTestCell, true, kImageCodecTestCell},
        {"1x30000 PNG", imageCodecTestEncode(tall, "png"), kImageCodecTestCell, true, kImageCodecTestCell},
        {"30000x1 PNG fitted", imageCodecTestEncode(wide, "png"), kImageCodecTestCell, false, QSize(144, 1)},
        {"photo as JPEG", imageCodecTestEncode(photo, "jpeg"), kImageCodecTestCell, true, kImageCodecTestCell},
        {"photo as PNG into a wide cell", imageCodecTestEncode(photo, "png"), QSize(200, 50), true, QSize(200, 50)},
        {"photo fitted", imageCodecTestEncode(photo, "png"), kImageCodecTestCell, false, QSize(144, 108)},
        {"small picture enlarged", imageCodecTestEncode(imageCodecTestPicture(40, 30), "png"), kImageCodecTestCell, true,
         kImageCodecTestCell},
        {"JPEG turned a quarter, fitted", imageCodecTestEncode(landscape, "jpeg", QImageIOHandler::TransformationRotate90),
         kImageCodecTestCell, false, QSize(72, 144)},
        {"JPEG turned a quarter, into a wide cell",
         imageCodecTestEncode(landscape, "jpeg", QImageIOHandler::TransformationRotate90), QSize(144, 72), true,
         QSize(144, 72)},
        {"own size", imageCodecTestEncode(photo, "png"), QSize(), true, QSize(400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("picture.bin"), c.bytes);
        QImage cell;
        const std::optional<double> peak =
            imageCodecTestPeakMiB([&] { cell = image_codec::decodeFile(path, c.size, c.crop); });
        ASSERT_EQ(cell.size(), c.expected);
        // Taken from the middle: the red centre of the picture.
        EXPECT_EQ(QColor(cell.pixel(cell.width() / 2, cell.height() / 2)).red() > 200, true);
        if (peak) {
            EXPECT_LT(*peak, 64.0) << "memory follows the cell, not the picture";
        }
    }
}

// Every format the decoder accepts, in its thinnest and widest picture (as
// long as the format or the decode allows): the cell comes out at its size,
// cropped from the middle or fitted, and the decode's memory follows the
// cell, whether the format's reader scales while it reads (PNG, JPEG) or
// reads the whole picture (GIF, BMP, WebP).
TEST_F(ImageCodecTest, TheThinnestAndWidestPictureOfEachFormatBecomesTheCell) {
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    QList<QByteArray> tried;
    for (const QByteArray& format : {QByteArray("png"), QByteArray("jpeg"), QByteArray("gif"), QByteArray("bmp"),
                                    QByteArray("webp"), QByteArray("heic")}) {
        if (!readable.contains(format)) continue;
        // A WebP holds at most 16383 pixels a side.
        const int longest = format == "webp" ? 16383 : image_codec::kMaxSide;
        for (const QSize shape : {QSize(longest, 1), QSize(1, longest)}) {
            QByteArray bytes;
            if (format == "gif") bytes = thin_pictures::gif(quint16(shape.width()), quint16(shape.height()));
            else if (writable.contains(format)) bytes = imageCodecTestEncode(imageCodecTestPicture(shape.width(), shape.height()), format);
            else continue;  // a format this build reads but cannot make
            if (!tried.contains(format)) tried.append(format);
            const QString path = write(QStringLiteral("thin.bin"), bytes);
            const bool wide = shape.width() > 1;
            struct Target {
                QSize size;
                bool crop;
                QSize expected;
            };
            const Target targets[] = {
                {QSize(72, 72), true, QSize(72, 72)},
                {QSize(150, 150), true, QSize(150, 150)},
                {QSize(144, 144), false, wide ? QSize(144, 1) : QSize(1, 144)},
            };
            for (const Target& t : targets) {
                SCOPED_TRACE(testing::Message() << format.constData() << " " << shape.width() << "x" << shape.height() << " ("
                                                << bytes.size() << " bytes) into " << t.size.width() << "x" << t.size.height()
                                                << (t.crop ? " cropped" : " fitted"));
                QImage cell;
                const std::optional<double> peak =
                    imageCodecTestPeakMiB([&] { cell = image_codec::decodeFile(path, t.size, t.crop); });
                ASSERT_EQ(cell.size(), t.expected);
                // The picture's middle (the GIF's pixels but one are blank).
                if (format != "gif") {
                    EXPECT_GT(QColor(cell.pixel(cell.width() / 2, cell.height() / 2)).red(), 200);
                }
                if (peak) {
                    EXPECT_LT(*peak, 32.0) << "memory follows the cell, not the picture scaled to cover it";
                }
            }
        }
    }
    for (const QByteArray& format : {QByteArray("png"), QByteArray("jpeg"), QByteArray("gif"), QByteArray("bmp")})
        EXPECT_TRUE(tried.contains(format)) << format.constData();
}

// A reader that cannot scale reads the whole picture, so before a pixel is
// allocated its size is held to the whole-read limit and, for a picture
// larger than its cell, to what its bytes can describe: a few bytes that
// claim millions of pixels are refused, real pictures are not.
TEST_F(ImageCodecTest, FewBytesThatClaimALargePictureAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* refusal;  // none: decoded
    };
    const QImage photo = imageCodecTestPicture(1200, 900);
    QList<Case> cases = {
        {"GIF of 4000x4000 in 35 bytes", thin_pictures::gif(4000, 4000), "claims 4000x4000 pixels in 35 bytes"},
        {"GIF of 200x200 in 35 bytes: no more than its bytes can hold", thin_pictures::gif(200, 200), nullptr},
        {"GIF no larger than its cell", thin_pictures::gif(60, 60), nullptr},
        {"GIF of 5000x5000, above the whole-read limit", thin_pictures::gif(5000, 5000), "too large to be read whole"},
        {"BMP header of 4000x4000", imageCodecTestBmpHeader(4000, 4000), "claims 4000x4000 pixels"},
        {"a real BMP of 1200x900", imageCodecTestEncode(photo, "bmp"), nullptr},
    };
    if (QImageReader::supportedImageFormats().contains("webp")) {
        cases.append({"WebP header of 4000x4000", imageCodecTestWebpHeader(4000, 4000), "claims 4000x4000 pixels"});
        cases.append({"a real WebP of 1200x900", imageCodecTestEncode(photo, "webp"), nullptr});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logger::captureForTests(true);
        const QString path = write(QStringLiteral("claim.bin"), c.bytes);
        QImage cell;
        const std::optional<double> peak =
            imageCodecTestPeakMiB([&] { cell = image_codec::decodeFile(path, QSize(72, 72), true); });
        EXPECT_EQ(cell.isNull(), c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_TRUE(logged(QString::fromLatin1(c.refusal)));
        } else {
            EXPECT_EQ(cell.size(), QSize(72, 72));
        }
        if (peak) {
            EXPECT_LT(*peak, 32.0);
        }
    }
}

// Drawings are drawn only where they show: a thin drawing covers its cell
// without an image of the covering size, and a shape no cell can be covered
// with is refused.
TEST_F(ImageCodecTest, AThinDrawingIsDrawnOnlyWhereItShows) {
    if (!QImageReader::supportedImageFormats().contains("svg")) {
        GTEST_SKIP() << "no SVG reader in this build";
    }
    const auto drawing = [](const QString& width, const QString& height) {
        return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' viewBox='0 0 %1 %2'>"
                              "<rect width='%1' height='%2' fill='blue'/>"
                              "<rect x='%3' y='%4' width='%5' height='%6' fill='red'/></svg>")
            .arg(width, height)
            .arg(width.toDouble() * 0.4)
            .arg(height.toDouble() * 0.4)
            .arg(width.toDouble() * 0.2)
            .arg(height.toDouble() * 0.2)
            .toUtf8();
    };
    struct Case {
        const char* name;
        QByteArray svg;
        QSize size;
        bool drawn;
    };
    const Case cases[] = {
        {"a 400x300 drawing", drawing(QStringLiteral("400"), QStringLiteral("300")), QSize(72, 72), true},
        {"1x30000", drawing(QStringLiteral("1"), QStringLiteral("30000")), QSize(150, 150), true},
        {"30000x1", drawing(QStringLiteral("30000"), QStringLiteral("1")), QSize(72, 72), true},
        {"1x100000000, no cell covered", drawing(QStringLiteral("1"), QStringLiteral("100000000")), QSize(144, 144), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("drawing.svg"), c.svg);
        QImage cell;
        const std::optional<double> peak = imageCodecTestPeakMiB([&] { cell = image_codec::renderSvgFile(path, c.size); });
        EXPECT_EQ(!cell.isNull(), c.drawn);
        if (c.drawn) {
            ASSERT_EQ(cell.size(), c.size);
            EXPECT_EQ(QColor(cell.pixel(cell.width() / 2, cell.height() / 2)), QColor(Qt::red));
        }
        if (peak) {
            EXPECT_LT(*peak, 32.0);
        }
    }
}

}  // namespace
