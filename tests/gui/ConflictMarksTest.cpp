#include "EditorFixture.h"

#include "editor/ConflictWatch.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

    // Loads a work file and waits until its conflicts file is read, off the window's thread.
    void load(const QString& path) {
        f2().OpenLevelset(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f2().conflictWatch->reading(); }, 10000));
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
    load(work);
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
    load(work);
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
    load(work);
    LevelOverview& overview = openOverview(); // opened after the load
    EXPECT_TRUE(marked(overview, 2));

    // Another work file without conflicts: no marks.
    const QString other = dir.filePath("other.LED");
    f2().SaveWorkFile(other);
    load(other);
    EXPECT_FALSE(marked(overview, 2));
    goToLevel(2);
    EXPECT_FALSE(framed(canvas(), 3, 4));

    // The first one again, and its conflicts file rewritten by another merge.
    load(work);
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

// A conflicts file from a repository may be anything. A FIFO, a link to a device and a file
// larger than any merge writes give no marks; none of them holds up the window, which goes
// on handling its events while the file is looked at; a regular file in their place is read.
TEST_F(ConflictMarksTest, AConflictsFileThatIsNoRegularFileOrTooLargeGivesNoMarks) {
    const std::string path = QFile::encodeName(conflicts).toStdString();
    const auto makeFifo = [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    const auto linkToZero = [&] { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); };
    const auto oversized = [&] {
        // Sparse: larger than the bound, with a conflict in its first line.
        QFile file(conflicts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("level 2, column 3, row 4: base empty, ours donut, theirs goal\n");
        ASSERT_TRUE(file.resize(static_cast<qint64>(kLargestConflictsFile) + 1));
    };
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", makeFifo}, {"a link to /dev/zero", linkToZero}, {"too large", oversized}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(conflicts));
        c.make();
        bool queued = false;
        QTimer::singleShot(0, [&] { queued = true; });
        f2().OpenLevelset(work);
        EXPECT_TRUE(QTest::qWaitFor([&] { return queued; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f2().conflictWatch->reading(); }, 10000));
        EXPECT_TRUE(f2().conflictWatch->marks().empty());
        EXPECT_TRUE(dialogs.shown.empty());
    }

    // A regular file in its place is read again.
    ASSERT_TRUE(QFile::remove(conflicts));
    QFile file(conflicts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("level 2, column 5, row 6: base empty, ours donut, theirs goal\n");
    file.close();
    load(work);
    ConflictMarks expected;
    expected.levels[2].cells[{5, 6}] = {0, 300, 400};
    EXPECT_EQ(f2().conflictWatch->marks(), expected);
}
