/*
 * Tests the general helpers in functions: id generation, toasts, hashing, text handling, upload
 * keys, the clipboard and the opening of links. Outside effects are caught by replacements that
 * the tests install, namely a fixed clock and random source, recording sinks for toasts and crash
 * reports, URL handlers and a fake launcher. These replacements are global to the process, so each
 * is taken out again by a destructor, by TearDown or by the test itself.
 */
#include "core/functions/functions.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "core/functions/crash_upload_sink.h"
#include "core/functions/toast_sink.h"
#include "core/platform/url_launcher.h"
#include "support/qt_printers.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

// The generator remembers what it last gave out, so it is reset on both sides of a test. Otherwise
// ids from an earlier test could push the exact values expected here upwards. Passing nullptr
// restores the real clock and random source.
class IdTest : public ::testing::Test {
protected:
    void SetUp() override { functions::resetIdsForTests(); }
    void TearDown() override {
        zelto::clock::setForTests(nullptr);
        zelto::random::setForTests(nullptr);
        functions::resetIdsForTests();
    }
    void setNow(qint64 ms) {
        zelto::clock::setForTests([ms] { return ms; });
    }
};

// The id's parts: milliseconds and the six digits 100000 + r.
void expectWellFormed(qint64 id) {
    // For 1700000000123100042 this gives 100042. Keeping the suffix at six digits means that
    // dividing by 1000000 always recovers the millisecond.
    const qint64 suffix = id % 1000000;
    EXPECT_GE(suffix, 100000) << id;
    EXPECT_LE(suffix, 199999) << id;
}

TEST_F(IdTest, TimeFollowedBySixDigits) {
    setNow(1700000000123);
    zelto::random::setForTests([](quint32) { return 42u; });
    // The milliseconds times 1000000, plus 100000 and the draw of 42.
    EXPECT_EQ(functions::generateId(), 1700000000123100042LL);
    EXPECT_EQ(QString::number(functions::generateId()).size(), 19);
}

TEST_F(IdTest, NeverRepeatsWithinOneMillisecond) {
    // The clock stands still for all the ids below, so their growth can't come from time passing.
    setNow(1700000000123);
    const struct {
        const char* name;
        std::function<quint32(quint32)> draw;
    } generators[] = {
        {"always the same draw", [](quint32 bound) { return 42u % bound; }},
        {"always the lowest draw", [](quint32) { return 0u; }},
        {"always the highest draw", [](quint32 bound) { return bound - 1; }},
        {"the system generator", nullptr},
    };
    for (const auto& g : generators) {
        // Lets each generator start from the frozen time and not from the ids the previous one
        // reached.
        functions::resetIdsForTests();
        zelto::random::setForTests(g.draw);
        QSet<qint64> seen;
        qint64 previous = 0;
        for (int i = 0; i < 3000; ++i) {
            const qint64 id = functions::generateId();
            // A strictly larger id is demanded even when the draw repeats. With the highest draw
            // the first id already uses up its millisecond, so later ids must borrow from the
            // milliseconds that follow.
            ASSERT_GT(id, previous) << g.name << " at " << i;
            ASSERT_FALSE(seen.contains(id)) << g.name;
            expectWellFormed(id);
            seen.insert(id);
            previous = id;
        }
    }
}

TEST_F(IdTest, FullMillisecondMovesToTheNextOne) {
    setNow(1700000000123);
    zelto::random::setForTests([](quint32 bound) { return bound - 1; });
    EXPECT_EQ(functions::generateId(), 1700000000123199999LL);
    const qint64 next = functions::generateId();
    // Simply adding one to the last id would give the suffix 200000, outside the allowed range, so
    // the millisecond part goes up instead.
    EXPECT_EQ(next / 1000000, 1700000000124LL);
    expectWellFormed(next);
}

TEST_F(IdTest, ClockSetBackStillGivesLargerIds) {
    setNow(1700000000500);
    const qint64 before = functions::generateId();
    setNow(1700000000100);
    const qint64 after = functions::generateId();
    // The clock went back 400 ms, so the generator has to continue from its last id and not from
    // the current time.
    EXPECT_GT(after, before);
    expectWellFormed(after);
}

// Registers itself while it lives and clears the sink when it ends, so a test just declares one
// and reads the requests in order.
struct FunctionsRecordingToasts final : ToastSink {
    FunctionsRecordingToasts() { ToastSink::install(this); }
    ~FunctionsRecordingToasts() override { ToastSink::install(nullptr); }
    void show(const ToastRequest& request) override { shown.append(request); }
    QList<ToastRequest> shown;
};

TEST(FunctionsTest, ToastsCarryTheirLook) {
    FunctionsRecordingToasts toasts;
    functions::toast(QStringLiteral("saved"));
    functions::toast(QStringLiteral("top"), 3500, ToastGravity::Top);
    functions::toastError(QStringLiteral("failed"));
    ASSERT_EQ(toasts.shown.size(), 3);

    const ToastRequest& plain = toasts.shown[0];
    EXPECT_EQ(plain.kind, ToastRequest::Kind::Message);
    EXPECT_EQ(plain.text, QStringLiteral("saved"));
    EXPECT_EQ(plain.durationMs, 2000);
    EXPECT_FALSE(plain.gravity.has_value());
    // The value reads as alpha, red, green, blue: black at alpha 0xDD, slightly see-through. The
    // error background below is fully opaque.
    EXPECT_EQ(plain.background.rgba(), 0xDD000000u);
    EXPECT_EQ(plain.cornerRadius, 12);
    EXPECT_EQ(plain.padding, 12);

    EXPECT_EQ(toasts.shown[1].durationMs, 3500);
    EXPECT_EQ(toasts.shown[1].gravity, ToastGravity::Top);

    const ToastRequest& error = toasts.shown[2];
    EXPECT_EQ(error.kind, ToastRequest::Kind::Error);
    EXPECT_EQ(error.background.rgba(), 0xFFF44336u);
    EXPECT_EQ(error.cornerRadius, 16);
    EXPECT_EQ(error.durationMs, 2000);
    EXPECT_FALSE(error.padding.has_value());
    EXPECT_FALSE(error.gravity.has_value());
}

TEST(FunctionsTest, Md5OfUtf8Bytes) {
    EXPECT_EQ(functions::md5_encode(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(functions::md5_encode(QStringLiteral("中文")), QStringLiteral("a7bac2239fcdcb3a067903d8077c4a07"));
}

TEST(FunctionsTest, TextHelpers) {
    using functions::strEquals;
    // Two absent values do not count as equal, unlike a plain comparison of two optionals.
    EXPECT_FALSE(strEquals(std::nullopt, std::nullopt));
    EXPECT_FALSE(strEquals(QStringLiteral("a"), std::nullopt));
    EXPECT_TRUE(strEquals(QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_TRUE(strEquals(QStringLiteral(""), QStringLiteral("")));
    EXPECT_FALSE(strEquals(QStringLiteral("a"), QStringLiteral("A")));

    // The first character is a whole code point, so an emoji is not cut in half, and empty text
    // gives "-".
    const std::pair<QString, QString> firstChars[] = {
        {QStringLiteral("餐饮"), QStringLiteral("餐")},
        {QStringLiteral("\U0001F600 fun"), QStringLiteral("\U0001F600")},  // two UTF-16 units
        {QStringLiteral("Food"), QStringLiteral("F")},
        {QString(), QStringLiteral("-")},
    };
    for (const auto& [text, first] : firstChars) EXPECT_EQ(functions::getCategoryFirstChar(text), first);

    EXPECT_EQ(functions::getFileName(QStringLiteral("a/b/c.csv")), QStringLiteral("c.csv"));
    // Only the forward slash separates names here, so a path with backslashes comes back whole.
    EXPECT_EQ(functions::getFileName(QStringLiteral("C:\\data\\c.csv")), QStringLiteral("C:\\data\\c.csv"));
    EXPECT_EQ(functions::getFileName(QStringLiteral("dir/")), QString());

    EXPECT_TRUE(functions::textIsEmpty(std::nullopt));
    EXPECT_TRUE(functions::textIsEmpty(QString()));
    EXPECT_TRUE(functions::textIsEmpty(QStringLiteral("  ")));
    EXPECT_TRUE(functions::textIsEmpty(QStringLiteral("\t\n")));
    EXPECT_FALSE(functions::textIsEmpty(QStringLiteral(" a ")));
}

TEST(FunctionsTest, UploadKeysAreVersion4Uuids) {
    // The pattern spells a UUID of 32 lower-case hex digits without dashes: digit 13 is the
    // version, 4, and digit 17 the variant, one of 8, 9, a or b.
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$"));
    QSet<QString> keys;
    for (int i = 0; i < 200; ++i) {
        const QString key = functions::_generateUploadFileKey();
        EXPECT_TRUE(uuid.match(key).hasMatch()) << key.toStdString();
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 200);
    const QString importKey = functions::_generateUploadFileKey(QStringLiteral("importfile/"));
    ASSERT_TRUE(importKey.startsWith(QStringLiteral("importfile/")));
    // Skips the prefix, which is 11 characters long, slash included.
    EXPECT_TRUE(uuid.match(importKey.mid(11)).hasMatch());
}

TEST(FunctionsTest, CopyToClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    FunctionsRecordingToasts toasts;
    // A known content, so that a call which should do nothing can be told from one that clears the
    // clipboard.
    clipboard->setText(QStringLiteral("before"));

    functions::copyToClipboard(QString());
    functions::copyToClipboard(std::nullopt, QStringLiteral("never"));
    EXPECT_TRUE(toasts.shown.isEmpty());
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    functions::copyToClipboard(QStringLiteral("1234.50"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("1234.50"));
    functions::copyToClipboard(QStringLiteral("ABC-1"), QStringLiteral("Card number copied"));
    ASSERT_EQ(toasts.shown.size(), 2);
    EXPECT_EQ(toasts.shown[0].text, QStringLiteral("Copied"));
    EXPECT_EQ(toasts.shown[1].text, QStringLiteral("Card number copied"));
}

// QDesktopServices calls the handler by its slot name, which needs the meta-object code included
// at the end of the file.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Both kinds of report go into one list, so an empty list shows that neither was sent.
struct RecordingCrashes final : CrashUploadSink {
    RecordingCrashes() { CrashUploadSink::install(this); }
    ~RecordingCrashes() override { CrashUploadSink::install(nullptr); }
    void uploadCrash(const QString& text) override { texts.append(text); }
    void reportManagedError(const QString& type) override { texts.append(type); }
    QStringList texts;
};

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The schemes that must be refused get a handler too. If one were launched by mistake, it
        // would land in the recorder and fail the test, not open on the machine.
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &_recorder, "open");
    }
    void TearDown() override {
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    UrlRecorder _recorder;
    RecordingCrashes _crashes;
};

TEST_F(OpenUrlTest, WebAddressesOpenWithClientParameters) {
    EXPECT_TRUE(functions::openUrl(QStringLiteral("https://zeltoapp.com/help")));
    EXPECT_TRUE(functions::openUrl(QStringLiteral("https://zeltoapp.com/help?a=1"), false));
    EXPECT_TRUE(functions::openUrl(QStringLiteral("mailto:help@zeltoapp.com"), false));
    ASSERT_EQ(_recorder.opened.size(), 3);
    EXPECT_EQ(_recorder.opened[0].toString(),
              QStringLiteral("https://zeltoapp.com/help?&ztclient=zelto&ztvc=1345&os=7"));
    EXPECT_EQ(_recorder.opened[1].toString(), QStringLiteral("https://zeltoapp.com/help?a=1"));
    EXPECT_TRUE(_crashes.texts.isEmpty());
}

TEST_F(OpenUrlTest, OtherAddressesAreNotLaunched) {
    // Parameter names must be compared after percent-decoding and without regard to case:
    // "%61ttach" decodes to "attach", and "ATTACH" counts as well.
    const char* refused[] = {"file:///etc/passwd", "ftp://zeltoapp.com/x", "javascript:alert(1)", "zeltoapp.com/help",
                             "https://", "https://exa mple.com/",
                             // User information hides the real host.
                             "https://bank@evil.example", "https://bank.example:pw@evil.example/login",
                             "http://bank.example%40x@evil.example/",
                             // Mail that attaches a file of the user's.
                             "mailto:help@zeltoapp.com?attach=/etc/passwd",
                             "mailto:help@zeltoapp.com?subject=Hi&ATTACH=~/.ssh/id_rsa",
                             "mailto:help@zeltoapp.com?Attachment=x", "mailto:help@zeltoapp.com?%61ttach=x"};
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        // The refusal must not depend on whether client parameters are to be added.
        for (const bool beauty : {false, true}) {
            logger::captureForTests(true);
            EXPECT_FALSE(functions::openUrl(QString::fromLatin1(address), beauty));
            const QStringList lines = logger::capturedLines();
            ASSERT_EQ(lines.size(), 1) << "each refusal is logged";
            EXPECT_TRUE(lines[0].contains(QLatin1String("openUrl"))) << lines[0].toStdString();
            EXPECT_FALSE(lines[0].contains(QLatin1String("pw@"))) << "no password in the log";
        }
    }
    logger::captureForTests(false);
    EXPECT_TRUE(_recorder.opened.isEmpty());
    // The word "attach" in the value of another parameter is harmless; what counts is the
    // parameter's name.
    EXPECT_TRUE(functions::openUrl(QStringLiteral("mailto:help@zeltoapp.com?subject=Hi&body=attach%20a%20photo"), false));
}

TEST_F(OpenUrlTest, MissingAddressIsReported) {
    EXPECT_FALSE(functions::openUrl(QString()));
    ASSERT_EQ(_crashes.texts.size(), 1);
    EXPECT_EQ(_crashes.texts[0], QStringLiteral("openUrl failed: url= ex=no address"));
}

TEST_F(OpenUrlTest, RefusedLaunchIsReportedWithoutTheQuery) {
    FakeUrlLauncher launcher;
    launcher.refuse = true;
    UrlLauncher::install(&launcher);
    EXPECT_FALSE(functions::openUrl(QStringLiteral("https://zeltoapp.com/pay?token=secret#part")));
    // The launcher is a local object, so it is uninstalled before it goes out of scope.
    UrlLauncher::install(nullptr);
    ASSERT_EQ(_crashes.texts.size(), 1);
    // The reported address stops before the question mark, which keeps the token and the fragment
    // out of the report.
    EXPECT_EQ(_crashes.texts[0], QStringLiteral("openUrl failed: url=https://zeltoapp.com/pay ex=the launcher refused it"));
}

}  // namespace

#include "functions_test.moc"
