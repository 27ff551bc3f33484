#include "EditorFixture.h"

#include "editor/ConflictWatch.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"

#include <QFile>
#include <QTemporaryDir>

using namespace brakkel;

namespace {

const QColor kMark(255, 255, 0);

} // namespace

// A work file left by a merge with conflicts: levels.LED with levels.LED.conflicts beside it.
class ConflictMarksTest : public EditorTest {
protected:
    QTemporaryDir dir;
    QString work = dir.filePath("levels.LED");
    QString conflicts = work + ".conflicts";

    void SetUp() override {
        showBothWindows(*form1, *form2);
        store().cell(2, 3, 4) = 304;
        f2().SaveWorkFile(work);
        QFile file(conflicts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("level 2, column 3, row 4: base ladder, ours donut in front of a ladder, "
                   "theirs goal in front of a ladder\n"
                   "level 2, column 0, row 0: base empty, ours weak platform, theirs goal\n"
                   "level 5, name: base \"\", ours \"Ost\", theirs \"West\"\n");
    }

    void goToLevel(int level) {
        f2().UpDown6->setPosition(level);
        f2().UpDown6Click();
    }
    QImage canvas() {
        form1->DrawFrame();
        return form1->DXDraw1->presented().convertToFormat(QImage::Format_RGB32);
    }
    // Whether the cell's top-left pixel and the one inside it wear the mark.
    static bool framed(const QImage& image, int column, int row) {
        const QPoint corner(column * 15, row * 15);
        return image.pixelColor(corner) == kMark &&
               image.pixelColor(corner + QPoint(1, 1)) == kMark;
    }
    LevelOverview& openOverview() {
        f2().LevelOverview1->trigger();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f2().levelOverview));
        f2().levelOverview->view()->doItemsLayout();
        return *f2().levelOverview;
    }
    // Whether the overview's item of the level wears the mark at its top-left corner.
    static bool marked(LevelOverview& overview, int level) {
        ThumbnailView& view = *overview.view();
        const QModelIndex index = overview.model().index(level - 1);
        view.scrollTo(index);
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint corner = view.visualRect(index).topLeft() + view.viewport()->pos();
        return image.pixelColor(corner + QPoint(1, 1)) == kMark;
    }
};

TEST_F(ConflictMarksTest, CanvasFramesTheConflictingCellsOfTheCurrentLevel) {
    f2().OpenLevelset(work);
    goToLevel(2);
    const QImage level2 = canvas();
    EXPECT_TRUE(framed(level2, 3, 4));
    EXPECT_TRUE(framed(level2, 0, 0));
    EXPECT_FALSE(framed(level2, 4, 4));
    EXPECT_FALSE(framed(level2, 3, 3));
    // The donut on the ladder is still drawn inside the frame.
    EXPECT_NE(level2.pixelColor(centre(3, 4)), kMark);
    const QString title1 = form1->windowTitle(), title2 = form2->windowTitle();

    goToLevel(1);
    EXPECT_FALSE(framed(canvas(), 3, 4)) << "the marks belong to level 2";
    goToLevel(2);

    // Deleting the file takes the marks away at once, the titles stay as they were.
    ASSERT_TRUE(QFile::remove(conflicts));
    QTRY_VERIFY_WITH_TIMEOUT(f2().conflictWatch->marks().empty(), 5000);
    EXPECT_FALSE(framed(form1->DXDraw1->presented().convertToFormat(QImage::Format_RGB32), 3, 4));
    canvas();
    EXPECT_EQ(form1->windowTitle(), title1);
    EXPECT_EQ(form2->windowTitle(), title2);
}

TEST_F(ConflictMarksTest, OverviewMarksTheLevelsWithConflictsUntilTheFileIsGone) {
    LevelOverview& overview = openOverview(); // opened before the load
    f2().OpenLevelset(work);
    EXPECT_TRUE(marked(overview, 2));
    EXPECT_TRUE(marked(overview, 5)) << "a name conflict marks its level too";
    EXPECT_FALSE(marked(overview, 1));
    EXPECT_FALSE(marked(overview, 3));

    ASSERT_TRUE(QFile::remove(conflicts));
    QTRY_VERIFY_WITH_TIMEOUT(f2().conflictWatch->marks().empty(), 5000);
    EXPECT_FALSE(marked(overview, 2));
    EXPECT_FALSE(marked(overview, 5));
}

TEST_F(ConflictMarksTest, MarksFollowTheLoadedWorkFile) {
    f2().OpenLevelset(work);
    LevelOverview& overview = openOverview(); // opened after the load
    EXPECT_TRUE(marked(overview, 2));

    // Another work file without conflicts: no marks.
    const QString other = dir.filePath("other.LED");
    f2().SaveWorkFile(other);
    f2().OpenLevelset(other);
    EXPECT_FALSE(marked(overview, 2));
    goToLevel(2);
    EXPECT_FALSE(framed(canvas(), 3, 4));

    // The first one again, and its conflicts file rewritten by another merge.
    f2().OpenLevelset(work);
    goToLevel(2);
    EXPECT_TRUE(framed(canvas(), 3, 4));
    QFile file(conflicts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("level 2, column 5, row 6: base empty, ours donut, theirs goal\n");
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(
        framed(form1->DXDraw1->presented().convertToFormat(QImage::Format_RGB32), 5, 6), 5000);
    EXPECT_FALSE(framed(form1->DXDraw1->presented().convertToFormat(QImage::Format_RGB32), 3, 4));
    EXPECT_FALSE(marked(overview, 5));
}
