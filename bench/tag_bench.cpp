// Tags at a size users reach: 1,000 tags in 50 groups stored from a server
// list in one transaction; the bill's tag picker built and painted at
// 1200 x 700; and one search keystroke answered (the local search and the
// repaint of the picker), beside the plainest LIKE query.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "account/account_manager.h"
#include "bean/user.h"
#include "core/database/db_provider.h"
#include "core/kv/kv.h"
#include "core/kv/expire_records.h"
#include "database/tag_dao.h"
#include "generated/l10n/s.h"
#include "tags/tag_manage_presenter_impl.h"
#include "ui/tags/common/tag_group_sections.h"
#include "ui/tags/select/bill_tags_select_widget.h"

namespace {

// The search benchmarks also take their term numbers modulo this, so each term "Tag 0" to "Tag 49"
// names a group that exists.
constexpr int kTagBenchGroups = 50;
constexpr int kTagBenchTagsPerGroup = 20;

// The directory member is constructed before the constructor body runs, although it is declared
// last, so its path is ready for the first statement.
struct TagBenchProfile {
    TagBenchProfile() {
        // This comes before the key-value store and the database are opened, because a path worked
        // out earlier would not see it.
        qputenv("ZELTO_HOME", home.path().toUtf8());
        // Another benchmark of the run may have its own database open.
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        DBProvider::db().tryOpen();
        User user;
        user.id = QStringLiteral("u1");
        user.platform = User::kPlatformEmail;
        // This only holds the user and token in memory, which is enough to count as logged in. The
        // id "u1" has to match the userid of the generated groups and of the plain SQL query.
        AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
        // Stored here and not only in the store benchmark, so the picker and search benchmarks
        // find their rows when they run alone.
        TagDao().saveAllTags(groups());
        // Fresh: the picker does not ask the server.
        functions::recordExpire(TagManagePresenterImpl::kRefreshKey);
    }
    static TagDao::GroupList groups() {
        TagDao::GroupList out;
        for (int g = 0; g < kTagBenchGroups; ++g) {
            auto group = std::make_shared<TagGroup>();
            group->id = QStringLiteral("g%1").arg(g);
            group->name = QStringLiteral("Group %1").arg(g);
            group->userid = QStringLiteral("u1");
            group->sort = g;
            QList<Tag> tags;
            for (int t = 0; t < kTagBenchTagsPerGroup; ++t) {
                Tag tag;
                tag.id = QStringLiteral("t%1_%2").arg(g).arg(t);
                tag.groupid = group->id;
                tag.userid = QStringLiteral("u1");
                tag.name = QStringLiteral("Tag %1-%2").arg(g).arg(t);
                tag.color = QStringLiteral("3792fa");
                tag.sort = t;
                // Positions 9 and 19 of each group are archived: 2 of 20 tags, so 100 of the 1,000
                // in all and 900 normal ones.
                tag.status = t % 10 == 9 ? Tag::kStatusArchived : Tag::kStatusNormal;
                tags.append(tag);
            }
            group->tags = tags;
            out.append(group);
        }
        return out;
    }
    QTemporaryDir home;
};

TagBenchProfile& tagBenchProfile() {
    // Built on the first call and shared by the benchmarks, each of which calls this before its
    // timed loop, so the setup is not measured.
    static TagBenchProfile profile;
    return profile;
}

void BM_TagsStoreServerList(benchmark::State& state) {
    tagBenchProfile();
    const TagDao::GroupList groups = TagBenchProfile::groups();
    // The profile has already stored the same ids, so each pass, the first included, stores over
    // existing tags and not into an empty table.
    for (auto _ : state) benchmark::DoNotOptimize(TagDao().saveAllTags(groups));
    state.counters["tags"] = kTagBenchGroups * kTagBenchTagsPerGroup;
}
BENCHMARK(BM_TagsStoreServerList)->Unit(benchmark::kMillisecond);

void BM_TagPickerBuildAndPaint(benchmark::State& state) {
    tagBenchProfile();
    QImage canvas(1200, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Made inside the loop, so building and destroying the widget are part of the measured
        // time.
        BillTagsSelectWidget picker({}, {});
        picker.resize(1200, 700);
        // Blocks until the load coroutine has finished; otherwise the render could paint a picker
        // without its tags.
        QCoro::waitFor(picker.state()._loadData());
        picker.render(&canvas);
    }
}
BENCHMARK(BM_TagPickerBuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_TagPickerSearchKeystroke(benchmark::State& state) {
    tagBenchProfile();
    // Built and loaded once outside the loop, which leaves only the search and the repaint to be
    // timed.
    BillTagsSelectWidget picker({}, {});
    picker.resize(1200, 700);
    QCoro::waitFor(picker.state()._loadData());
    QImage canvas(1200, 700, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        QCoro::waitFor(picker.state()._loadData(QStringLiteral("Tag %1").arg(i++ % kTagBenchGroups)));
        picker.render(&canvas);
    }
}
BENCHMARK(BM_TagPickerSearchKeystroke)->Unit(benchmark::kMillisecond);

// The plainest form of the search: one LIKE query over the tag table.
void BM_TagSearchPlainSql(benchmark::State& state) {
    tagBenchProfile();
    sqlite3* db = nullptr;
    // A connection of its own, beside the provider's. Read-only mode does not create a file, so
    // the profile must have made the database first.
    sqlite3_open_v2(DBProvider::getDataBaseFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM bill_tags8 WHERE userid = 'u1' AND status = 1 AND name LIKE ? ORDER BY sort, createtime",
                       -1, &stmt, nullptr);
    int i = 0;
    for (auto _ : state) {
        // Only a percent sign before a digit is a placeholder, so the outer ones stay as LIKE
        // wildcards. With i = 3 the pattern is "%Tag 3%", which fits the names of group 3 and of
        // groups 30 to 39; with i = 10 it fits group 10 alone.
        const QByteArray pattern = QStringLiteral("%Tag %1%").arg(i++ % kTagBenchGroups).toUtf8();
        sqlite3_bind_text(stmt, 1, pattern.constData(), -1, SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) ++rows;
        // A statement that has been stepped must be reset before the next pass can bind a new
        // pattern to it.
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(rows);
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_TagSearchPlainSql)->Unit(benchmark::kMillisecond);

}  // namespace
