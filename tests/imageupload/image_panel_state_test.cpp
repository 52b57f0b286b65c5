// The panel's rules apart from its widgets: the grid, the keys given back,
// the prepared rule; and the load log of a network image.
#include <gtest/gtest.h>

#include "imageupload/image_load_log.h"
#include "imageupload/image_panel_state.h"
#include "utils/clock.h"

namespace {

using Kind = ImagePanelState::CellKind;

// Walks the grid through its turning points. Up to three images it grows to images plus the add
// cell: 0 gives 1 cell, 3 give 4. With 4 images, 4 + 1 = 5 is padded by one blank to 6, and with 6
// images the add cell gives way because no place is left.
TEST(ImagePanelStateTest, TheGridHasImageCellsTheAddCellAndBlanksUpToSix) {
    struct Case {
        int images;
        int cells;
        bool addCell;
        int blanks;
    };
    for (const Case c : {Case{0, 1, true, 0}, Case{3, 4, true, 0}, Case{4, 6, true, 1}, Case{5, 6, true, 0},
                         Case{6, 6, false, 0}}) {
        SCOPED_TRACE(c.images);
        QStringList paths;
        for (int i = 0; i < c.images; ++i) paths.append(QStringLiteral("/p%1.jpg").arg(i));
        ImagePanelState state;
        state.appendFiles(paths);
        const auto cells = state.cells();
        // Must stop the test on a wrong size, because the loop below indexes cells by image number
        // and would run past the end of a shorter list.
        ASSERT_EQ(cells.size(), c.cells);
        EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const auto& cell) { return cell.kind == Kind::Add; }),
                  c.addCell ? 1 : 0);
        EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const auto& cell) { return cell.kind == Kind::Blank; }),
                  c.blanks);
        // Images fill the grid from the front, so cell i has to be an image for each i below the
        // image count.
        for (int i = 0; i < c.images; ++i) EXPECT_EQ(cells[i].kind, Kind::Image);
        // The note appears from the second image on, and passing true hides it whatever the count.
        EXPECT_EQ(state.showsMaxCountNote(false), c.images > 1);
        EXPECT_FALSE(state.showsMaxCountNote(true));
    }
}

TEST(ImagePanelStateTest, ChoosingMoreFilesThanFreePlacesTakesTheFirstOnes) {
    // The two stored keys already hold two of the six places, so of the ten files only 6 - 2 = 4
    // are taken, /c0.jpg to /c3.jpg in the order chosen.
    ImagePanelState state(ImagePanelState::itemsFromKeys({QStringLiteral("a"), QStringLiteral("b")}));
    QStringList chosen;
    for (int i = 0; i < 10; ++i) chosen.append(QStringLiteral("/c%1.jpg").arg(i));
    const QList<FileItemPtr> added = state.appendFiles(chosen);
    ASSERT_EQ(added.size(), 4);
    EXPECT_EQ(added.first()->path, QStringLiteral("/c0.jpg"));
    EXPECT_EQ(added.last()->path, QStringLiteral("/c3.jpg"));
    EXPECT_EQ(state.count(), 6);
    EXPECT_EQ(state.freePlaces(), 0);
    EXPECT_EQ(added.first()->status, FileItem::kStatusQueued);
}

TEST(ImagePanelStateTest, KeysComeBackInOrderAndOnlyFinishedUploadsArePrepared) {
    ImagePanelState empty;
    EXPECT_FALSE(empty.getImageKeys()) << "none, not an empty list";
    EXPECT_TRUE(empty.isImagePrepared());

    // An edited bill's stored images, one known by its address only, and a
    // new image in each state of its upload.
    ImagePanelState state(ImagePanelState::itemsFromKeys({QStringLiteral("stored")}));
    // The address-only image has no key to give back. It keeps its place as nullopt in the keys
    // and does not hold up the prepared rule.
    state.setImages(state.items() + QList<FileItemPtr>{FileItem::fromUrl(QStringLiteral("https://img/x"))});
    EXPECT_TRUE(state.isImagePrepared());
    const FileItemPtr fresh = state.appendFiles({QStringLiteral("/new.jpg")}).first();

    struct Step {
        int status;
        bool keyed;
        bool prepared;
    };
    // The steps change one and the same item, so their order matters: the key set in the second
    // step stays for the later ones. Having a key is not enough, since only the done status makes
    // the panel prepared.
    for (const Step step : {Step{FileItem::kStatusQueued, false, false}, Step{FileItem::kStatusQueued, true, false},
                            Step{FileItem::kStatusUploading, true, false}, Step{FileItem::kStatusFailed, true, false},
                            Step{FileItem::kStatusDone, true, true}}) {
        SCOPED_TRACE(testing::Message() << "status " << step.status << " keyed " << step.keyed);
        fresh->status = step.status;
        if (step.keyed) {
            fresh->fileKey = QStringLiteral("0123456789abcdef0123456789abcdef");
            fresh->markUploadedHere();
        }
        EXPECT_EQ(state.isImagePrepared(), step.prepared);
        EXPECT_EQ(state.unpreparedItems().size(), step.prepared ? 0 : 1);
        const auto keys = state.getImageKeys();
        ASSERT_TRUE(keys);
        // An upload without a key yet is left out of the list altogether, unlike the address-only
        // image, which stands as nullopt.
        QList<std::optional<QString>> expected = {QStringLiteral("stored"), std::nullopt};
        if (step.keyed) expected.append(fresh->fileKey);
        EXPECT_EQ(*keys, expected);
    }
    EXPECT_TRUE(state.remove(fresh));
    EXPECT_FALSE(state.remove(fresh));
    state.clearImages();
    EXPECT_FALSE(state.getImageKeys());
}

TEST(ImageLoadLogTest, ProgressIsCountedUntilTheDownloadIsDone) {
    qint64 now = 1'700'000'000'000;
    // The clock reads the local variable by reference, so adding 250 to it below moves the log's
    // time by exactly that much.
    zelto::clock::setForTests([&now] { return now; });
    ImageLoadLog unknownSize(QStringLiteral("https://img/a"));
    unknownSize.addProgress(std::nullopt, 100);
    // Without a total there is nothing to measure 900 bytes against, so the percentage stays at
    // zero and the log never counts as done.
    unknownSize.addProgress(std::nullopt, 900);
    EXPECT_FALSE(unknownSize.done());
    EXPECT_FALSE(unknownSize.endTime());
    EXPECT_EQ(unknownSize.progressList().last().toString(), QStringLiteral("percent=0.00%; download: 900; total: --"));

    ImageLoadLog sized(QStringLiteral("https://img/b"));
    sized.addProgress(800, 100);
    now += 250;
    // Reaching the total ends the log and fixes its end time; the first entry was 100 / 800 =
    // 12.50%.
    sized.addProgress(800, 800);
    sized.addProgress(800, 900);  // after the end: ignored
    ASSERT_EQ(sized.progressList().size(), 2);
    EXPECT_EQ(sized.progressList().first().toString(), QStringLiteral("percent=12.50%; download: 100; total: 800"));
    EXPECT_TRUE(sized.done());
    EXPECT_EQ(*sized.endTime() - sized.startTime(), 250);
    zelto::clock::setForTests({});
}

TEST(FileItemTest, TextFormNamesEveryField) {
    FileItemPtr item = FileItem::fromPath(QStringLiteral("/a.jpg"));
    item->fileKey = QStringLiteral("k1");
    item->status = FileItem::kStatusUploading;
    item->percent = 0.25;
    EXPECT_EQ(item->toString(), QStringLiteral("file-item-info:type=1; status=2; percent=0.25; fileKey=k1; path=/a.jpg"));
    // Both items were made from a path and differ in key, status and progress, so the answer does
    // not depend on the factory alone.
    EXPECT_TRUE(item->isUrl());
    EXPECT_FALSE(FileItem::fromPath(QStringLiteral("/b.jpg"))->isUrl());
}

}  // namespace
