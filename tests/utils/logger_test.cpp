#include "utils/logger.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

struct RedactCase {
    const char* name;
    const char* text;
    const char* expected;
};

const RedactCase kRedactCases[] = {
    {"plain fields pass", "name=bob&amount=12.5", "name=bob&amount=12.5"},
    {"form field, encoded value", "email=a%40b.c&pwd=abc%26def&fr=7", "email=a%40b.c&pwd=***&fr=7"},
    {"any name holding a secret word",
     "x_token=t1&pwdmd5=p2&passwordHash=p3&sig=s4&pagesign=s5&client_secret=s6&passwd=p7",
     "x_token=***&pwdmd5=***&passwordHash=***&sig=***&pagesign=***&client_secret=***&passwd=***"},
    {"the short names", "tok=a&reqidv2=b&code=c&uenc=d", "tok=***&reqidv2=***&code=***&uenc=***"},
    {"any name holding a code", "wxcode=w1&verifyCode=v2&auth_code=a3&qq.code=q4&t=1",
     "wxcode=***&verifyCode=***&auth_code=***&qq.code=***&t=1"},
    {"status and error codes pass", R"(statusCode=200 {"errcode":40029,"error_code":7,"statuscodes":"x"})",
     R"(statusCode=200 {"errcode":40029,"error_code":7,"statuscodes":"***"})"},
    {"JSON members", R"({"utoken":"u-1","PasswordHash":"p-2","sig":42,"name":"bob"})",
     R"({"utoken":"***","PasswordHash":"***","sig":"***","name":"bob"})"},
    {"JSON escaped inside a message", R"({"em":"{\"token\":\"t-9\",\"x_token\":\"t-8\",\"n\":1}"})",
     R"({"em":"{\"token\":\"***\",\"x_token\":\"***\",\"n\":1}"})"},
    {"escaped value holding an escape", R"({"em":"{\"pwd\":\"a\\nb\"}"})", R"({"em":"{\"pwd\":\"***\"}"})"},
    {"escaped number", R"("{\"sign\":123,\"a\":2}")", R"("{\"sign\":\"***\",\"a\":2}")"},
    {"header lines", "Accept: json\nTok: abc\nutoken: def", "Accept: json\nTok: ***\nutoken: ***"},
    {"user and password of an address", "url=https://bob:hunter2@api.example/x ok",
     "url=https://api.example/x ok"},
    {"user alone, two addresses", "from http://bank@evil.example to ftp://u@h/", "from http://evil.example to ftp://h/"},
    {"percent-encoded JSON of a form field",
     "email=a%40b.c&v=%7B%22name%22%3A%22Bo%22%2C%22pwd%22%3A%22d41d8cd9%22%2C%22code%22%3A%22123456%22%7D&fr=7",
     "email=a%40b.c&v=%7B%22name%22%3A%22Bo%22%2C%22pwd%22%3A%22***%22%2C%22code%22%3A%22***%22%7D&fr=7"},
    {"encoded twice", "v=%257B%2522token%2522%253A%2522t-1%2522%257D",
     "v=%257B%2522token%2522%253A%2522***%2522%257D"},
    {"encoded JSON holding blanks and separators", "v=%7B%22pwd%22%3A%22a%20b%26c%3Bd%22%7D",
     "v=%7B%22pwd%22%3A%22***%22%7D"},
    {"a value holding & ; and blanks", "pwd=ab&cd ef;gh&fr=7", "pwd=***&fr=7"},
    {"a value up to the end", "token=a b c", "token=***"},
    {"the next field after a separator and a blank", "code=1; path=/ tok=x y", "code=***; path=/ tok=***"},
    {"an @ in the path is no user", "https://api.example/a@b and mailto:a@b.c",
     "https://api.example/a@b and mailto:a@b.c"},
};

TEST(LoggerTest, RedactsSecretsAndUserInformation) {
    for (const RedactCase& c : kRedactCases) {
        EXPECT_EQ(logger::redact(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.name;
    }
}

// Every field the client sends or reads that carries a code, a token or a
// password, in each form a log line shows it: a form or query field, a JSON
// member and a header line.
TEST(LoggerTest, RedactsEveryFieldThatCarriesASecret) {
    const char* const fields[] = {"pwd",  "wxcode",   "code",  "access_token", "pagesign", "tok",
                                  "uenc", "reqidv2", "token", "utoken",       "app-secret"};
    for (const char* field : fields) {
        const QString name = QString::fromLatin1(field);
        EXPECT_EQ(logger::redact(QStringLiteral("POST uid=7&%1=S3CRET&fr=2").arg(name)),
                  QStringLiteral("POST uid=7&%1=***&fr=2").arg(name))
            << field;
        EXPECT_EQ(logger::redact(QStringLiteral("{\"%1\":\"S3CRET\",\"n\":1}").arg(name)),
                  QStringLiteral("{\"%1\":\"***\",\"n\":1}").arg(name))
            << field;
        EXPECT_EQ(logger::redact(QStringLiteral("Accept: json\n%1: S3CRET").arg(name)),
                  QStringLiteral("Accept: json\n%1: ***").arg(name))
            << field;
    }
}

TEST(LoggerTest, EveryLineIsRedacted) {
    logger::captureForTests(true);
    logger::loge(QStringLiteral("failed: https://bob:hunter2@api.example/x {\"pwdmd5\":\"abc\"}"));
    const QStringList lines = logger::capturedLines();
    logger::captureForTests(false);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("[E] failed: https://api.example/x {\"pwdmd5\":\"***\"}"));
}

}  // namespace
