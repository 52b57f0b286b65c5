#include "utils/app_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "support/test_home.h"

namespace {

mode_t folderMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// A data folder that already exists (made by hand, or by an earlier version)
// loses group and other access on every start; no permission is added.
TEST(AppPathsTest, TheDataFolderIsMadeOwnerOnlyOnEveryStart) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    const Case cases[] = {{0755, 0700}, {0777, 0700}, {0750, 0700}, {0711, 0700},
                          {0700, 0700}, {0500, 0500}, {0570, 0500}, {02775, 02700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.before, 8).toStdString());
        TestHome home;
        ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), c.before), 0);
        EXPECT_EQ(QDir(AppPaths::appDataDir()).absolutePath(), QDir(home.path()).absolutePath());
        EXPECT_EQ(folderMode(home.path()), c.after);
        // Opened up again while running: the next look at the folder closes it.
        if (c.after == 0700) {
            ::chmod(QFile::encodeName(home.path()).constData(), 0755);
            AppPaths::appDataFile(QStringLiteral("zeltoapp.db"));
            EXPECT_EQ(folderMode(home.path()), 0700u);
        }
        ::chmod(QFile::encodeName(home.path()).constData(), 0700);
    }
}

TEST(AppPathsTest, AMissingDataFolderIsMadeOwnerOnly) {
    TestHome home;
    const QString inner = home.file(QStringLiteral("a/b"));
    qputenv("ZELTO_HOME", QFile::encodeName(inner));
    EXPECT_EQ(AppPaths::appDataDir(), inner);
    EXPECT_EQ(folderMode(inner), 0700u);
}

}  // namespace
