#include "EditorFixture.h"

#include "editor/ConflictWatch.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailModel.h"
#include "overview/ThumbnailView.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brakkel;

namespace {

const QColor kMark(255, 255, 0);

// The conflicts of a merge of levels.LED: two cells of level 2, and the name and music of
// level 5. The merged file holds ours in each place.
const char* const kConflicts =
    "level 2, column 0, row 0: base empty, ours weak platform, theirs goal\n"
    "level 2, column 3, row 4: base ladder, ours donut in front of a ladder, theirs goal in "
    "front of a ladder\n"
    "level 5, name: base \"\", ours \"Ost\", theirs \"West\"\n"
    "level 5, value 7 (Music): base 0, ours 3, theirs 5\n";

QAction* itemNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
}

} // namespace

class ConflictResolveTest : public EditorTest {
protected:
    QTemporaryDir dir;
    QString work = dir.filePath("levels.LED");
    QString conflicts = work + ".conflicts";

    void SetUp() override {
        showBothWindows(*form1, *form2);
        store().cell(2, 0, 0) = 1;
        store().cell(2, 3, 4) = 304;
        store().levelName(5) = "Ost";
        store().extraValue(5, 7) = 3;
        writeWork(work, kConflicts);
    }

    // Saves the levelset at path with a conflicts file beside it, and loads it.
    void writeWork(const QString& path, const char* lines) {
        f2().SaveWorkFile(path);
        QFile file(path + ".conflicts");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines);
        file.close();
        f2().OpenLevelset(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f2().conflictWatch->reading(); }, 10000));
        ASSERT_EQ(marks().count(), 4u);
    }
    const ConflictMarks& marks() { return f2().conflictWatch->marks(); }
    void goToLevel(int level) {
        f2().UpDown6->setPosition(level);
        f2().UpDown6Click();
    }
    bool framed(int column, int row) {
        form1->DrawFrame();
        const QImage image = form1->DXDraw1->presented().convertToFormat(QImage::Format_RGB32);
        const QPoint corner(column * 15, row * 15);
        return image.pixelColor(corner) == kMark &&
               image.pixelColor(corner + QPoint(1, 1)) == kMark;
    }
    // The tooltip the canvas shows with the mouse resting on the cell.
    QString canvasToolTip(int column, int row) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        DXDraw* canvas = form1->DXDraw1;
        const QPoint at = canvas->widgetRect(QRect(centre(column, row), QSize(1, 1))).center();
        QHelpEvent event(QEvent::ToolTip, at, canvas->mapToGlobal(at));
        QApplication::sendEvent(canvas, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    QString thumbnailToolTip(int level) {
        f2().LevelOverview1->trigger();
        LevelOverview& overview = *f2().levelOverview;
        return overview.model().data(overview.model().index(level - 1), Qt::ToolTipRole).toString();
    }
    void take(int column, int row, const QString& item) {
        const std::unique_ptr<QMenu> menu =
            f2().conflictWatch->cellMenu(f2().CurrentLevel(), column, row, form1.get());
        ASSERT_TRUE(menu);
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text();
        EXPECT_EQ(items, (QStringList{"Take ours", "Take theirs", "Take base"}));
        itemNamed(*menu, item)->trigger();
    }
    QStringList notices() const {
        QStringList texts;
        for (const auto& shown : dialogs.shown)
            if (shown.kind == "notice")
                texts << shown.text;
        return texts;
    }
};

TEST_F(ConflictResolveTest, TooltipsOfAMarkedCellAndLevelNameTheThreeSides) {
    goToLevel(2);
    EXPECT_EQ(canvasToolTip(3, 4), "Conflict: column 3, row 4: base ladder, ours donut in front "
                                   "of a ladder, theirs goal in front of a ladder");
    EXPECT_EQ(canvasToolTip(0, 0),
              "Conflict: column 0, row 0: base empty, ours weak platform, theirs goal");
    EXPECT_EQ(canvasToolTip(1, 0), "") << "a cell without a conflict has no tooltip";
    // Zoomed, the tooltip is still that of the cell under the mouse.
    form1->setZoom(200);
    form1->scrollCanvasTo({30, 30});
    ASSERT_EQ(form1->DXDraw1->viewOffset(), QPoint(30, 30));
    EXPECT_EQ(canvasToolTip(3, 4), "Conflict: column 3, row 4: base ladder, ours donut in front "
                                   "of a ladder, theirs goal in front of a ladder");
    EXPECT_EQ(canvasToolTip(2, 4), "");
    form1->setZoom(100);
    goToLevel(1);
    EXPECT_EQ(canvasToolTip(3, 4), "") << "the conflict belongs to level 2";

    // The right button on a marked cell asks for its menu and erases nothing.
    goToLevel(2);
    form1->setZoom(100);
    QTest::mouseMove(form1->DXDraw1, centre(3, 4));
    QTest::mousePress(form1->DXDraw1, Qt::RightButton, {}, centre(3, 4));
    QTest::mouseRelease(form1->DXDraw1, Qt::RightButton, {}, centre(3, 4));
    EXPECT_EQ(store().cell(2, 3, 4), 304);
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    QTest::mouseMove(form1->DXDraw1, centre(0, 1));
    QTest::mousePress(form1->DXDraw1, Qt::RightButton, {}, centre(0, 1));
    QTest::mouseRelease(form1->DXDraw1, Qt::RightButton, {}, centre(0, 1));
    EXPECT_TRUE(f2().Rckgngig1->isEnabled()) << "elsewhere it erases as always";

    const QStringList level5 = thumbnailToolTip(5).split('\n');
    ASSERT_GE(level5.size(), 4);
    EXPECT_EQ(level5.mid(level5.size() - 3),
              (QStringList{"Conflicts:", "name: base \"\", ours \"Ost\", theirs \"West\"",
                           "value 7 (Music): base 0, ours 3, theirs 5"}));
    EXPECT_TRUE(thumbnailToolTip(2).endsWith(
        "Conflicts:\ncolumn 0, row 0: base empty, ours weak platform, theirs goal\n"
        "column 3, row 4: base ladder, ours donut in front of a ladder, theirs goal in front of "
        "a ladder"));
    EXPECT_FALSE(thumbnailToolTip(1).contains("Conflict"));
}

// Each side for a cell, with the one-step undo and with the history: the cell takes it, its
// mark, frame and tooltip go; one undo puts the cell and the mark back.
TEST_F(ConflictResolveTest, EachTakeOnACellIsOneUndoStepAndTheMarkGoes) {
    const struct {
        const char* item;
        int32_t value;
    } cases[] = {{"Take ours", 304}, {"Take theirs", 404}, {"Take base", 4}};
    for (const bool history : {false, true}) {
        if (f2().undohistory1->isChecked() != history)
            f2().undohistory1->trigger();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.item) + (history ? ", history" : ", one-step"));
            goToLevel(2);
            ASSERT_TRUE(framed(3, 4));
            EXPECT_FALSE(f2().Rckgngig1->isEnabled());
            take(3, 4, c.item);
            EXPECT_EQ(store().cell(2, 3, 4), c.value);
            EXPECT_EQ(marks().cell(2, 3, 4), nullptr);
            EXPECT_EQ(marks().count(), 3u);
            EXPECT_FALSE(framed(3, 4));
            EXPECT_TRUE(framed(0, 0)) << "the other conflict keeps its mark";
            EXPECT_EQ(canvasToolTip(3, 4), "");
            EXPECT_FALSE(f2().conflictWatch->cellMenu(2, 3, 4, form1.get()));
            EXPECT_TRUE(f2().LevelsetChanged() || c.value == 304);

            ASSERT_TRUE(f2().Rckgngig1->isEnabled());
            f2().Rckgngig1->trigger();
            EXPECT_EQ(store().cell(2, 3, 4), 304);
            ASSERT_NE(marks().cell(2, 3, 4), nullptr);
            EXPECT_EQ(marks().count(), 4u);
            EXPECT_TRUE(framed(3, 4));
            EXPECT_FALSE(f2().Rckgngig1->isEnabled()) << "one step, taken back once";
            if (history) {
                // Redo takes the side again, and its mark goes again.
                ASSERT_TRUE(f2().Redo1->isEnabled());
                f2().Redo1->trigger();
                EXPECT_EQ(store().cell(2, 3, 4), c.value);
                EXPECT_EQ(marks().cell(2, 3, 4), nullptr);
                EXPECT_FALSE(framed(3, 4));
                f2().Rckgngig1->trigger();
                EXPECT_EQ(marks().count(), 4u);
            }
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// The overview's menu on a marked level takes a side for its name, values and cells; the
// Edit menu's items for every level. Each is one undo step.
TEST_F(ConflictResolveTest, LevelAndAllLevelsTakeNamesValuesAndCellsAsOneStep) {
    f2().LevelOverview1->trigger();
    LevelOverview& overview = *f2().levelOverview;
    goToLevel(5);
    {
        const std::unique_ptr<QMenu> menu = overview.contextMenuFor(5);
        QStringList items;
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? "-" : action->text());
        ASSERT_GE(items.size(), 4);
        EXPECT_EQ(items.mid(0, 4), (QStringList{"Take ours", "Take theirs", "Take base", "-"}));
        EXPECT_FALSE(overview.contextMenuFor(1)->actions().first()->text().startsWith("Take"));
        itemNamed(*menu, "Take theirs")->trigger();
    }
    EXPECT_EQ(store().levelName(5), "West");
    EXPECT_EQ(store().extraValue(5, 7), 5);
    EXPECT_EQ(f2().Edit26->text(), "West");
    EXPECT_EQ(f2().valueEdit(7)->text(), "5");
    EXPECT_FALSE(marks().hasLevel(5));
    EXPECT_FALSE(thumbnailToolTip(5).contains("Conflicts:"));
    f2().Rckgngig1->trigger();
    EXPECT_EQ(store().levelName(5), "Ost");
    EXPECT_EQ(store().extraValue(5, 7), 3);
    EXPECT_EQ(f2().Edit26->text(), "Ost");
    EXPECT_EQ(f2().valueEdit(7)->text(), "3");
    EXPECT_TRUE(marks().hasLevel(5));
    EXPECT_TRUE(thumbnailToolTip(5).contains("Conflicts:"));

    ASSERT_TRUE(f2().TakeTheirsForAll1->isEnabled());
    f2().TakeTheirsForAll1->trigger();
    EXPECT_EQ(store().cell(2, 0, 0), 400);
    EXPECT_EQ(store().cell(2, 3, 4), 404);
    EXPECT_EQ(store().levelName(5), "West");
    EXPECT_TRUE(marks().empty());
    EXPECT_FALSE(f2().TakeTheirsForAll1->isEnabled());
    EXPECT_FALSE(f2().NextConflict1->isEnabled());
    f2().Rckgngig1->trigger();
    EXPECT_EQ(store().cell(2, 0, 0), 1);
    EXPECT_EQ(store().cell(2, 3, 4), 304);
    EXPECT_EQ(store().levelName(5), "Ost");
    EXPECT_EQ(marks().count(), 4u);

    f2().TakeOursForAll1->trigger();
    EXPECT_EQ(store().cell(2, 3, 4), 304);
    EXPECT_EQ(store().levelName(5), "Ost");
    EXPECT_TRUE(marks().empty());
    f2().Rckgngig1->trigger();
    EXPECT_EQ(marks().count(), 4u);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Ctrl+J, from either window, goes through the conflicts in the merge's order: to the level,
// and a cell becomes the cursor cell, scrolled into view; after the last it starts again.
TEST_F(ConflictResolveTest, NextConflictGoesToTheLevelAndFramesTheCell) {
    int withCtrlJ = 0;
    for (QWidget* window : {static_cast<QWidget*>(form1.get()), static_cast<QWidget*>(form2.get())})
        for (QAction* action : window->findChildren<QAction*>())
            for (const QKeySequence& key : action->shortcuts())
                withCtrlJ += key == QKeySequence("Ctrl+J") && action != f2().NextConflict1;
    EXPECT_EQ(withCtrlJ, 0) << "Ctrl+J is no other command's";
    EXPECT_EQ(f2().NextConflict1->shortcut(), QKeySequence("Ctrl+J"));
    EXPECT_EQ(f2().NextConflict1->text(), "Next conflict");

    // Zoomed so far that the view shows only part of the level.
    form1->setZoom(400);
    goToLevel(1);
    const auto next = [&](QWidget* window) {
        window->activateWindow();
        QTest::keyClick(window, Qt::Key_J, Qt::ControlModifier);
    };
    const auto inView = [&](int column, int row) {
        // The cell's pixels at 400 %, where the view shows them.
        const QRect cell =
            QRect(column * 60, row * 60, 60, 60).translated(-form1->DXDraw1->viewOffset());
        return QRect(QPoint(), form1->DXDraw1->shownSize()).contains(cell);
    };
    const struct {
        int level, column, row;
    } visits[] = {{2, 0, 0}, {2, 3, 4}, {5, -1, -1}, {5, -1, -1}, {2, 0, 0}};
    for (const auto& v : visits) {
        next(form1.get());
        EXPECT_EQ(f2().CurrentLevel(), v.level);
        if (v.column >= 0) {
            EXPECT_EQ(store().cursorColumn, v.column);
            EXPECT_EQ(store().cursorRow, v.row);
            EXPECT_TRUE(inView(v.column, v.row));
        }
    }

    // A cell far off the view: scrolled to.
    ASSERT_TRUE(QFile::remove(conflicts));
    QTRY_VERIFY_WITH_TIMEOUT(marks().empty(), 5000);
    EXPECT_FALSE(f2().NextConflict1->isEnabled());
    const int column = store().columnCount - 1, row = store().rowCount - 1;
    const std::string far = "level 3, column " + std::to_string(column) + ", row " +
                            std::to_string(row) + ": base empty, ours donut, theirs goal\n";
    QFile file(conflicts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(far.c_str());
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(!marks().empty(), 5000);
    form1->scrollCanvasTo({0, 0});
    ASSERT_FALSE(inView(column, row));
    next(form2.get());
    EXPECT_EQ(f2().CurrentLevel(), 3);
    EXPECT_EQ(store().cursorColumn, column);
    EXPECT_EQ(store().cursorRow, row);
    EXPECT_TRUE(inView(column, row));
}

// Once no mark is left, saving removes the conflicts file and says how to tell git; not
// before, and a conflicts file that is a link stays with what it points to.
TEST_F(ConflictResolveTest, SavingWithNoMarkLeftRemovesTheConflictsFileAndTellsHowToMarkIt) {
    goToLevel(2);
    take(3, 4, "Take theirs");
    f2().speichern2->trigger();
    EXPECT_TRUE(QFile::exists(conflicts)) << "conflicts are left";
    EXPECT_TRUE(notices().isEmpty());

    f2().TakeTheirsForAll1->trigger();
    f2().speichern2->trigger();
    EXPECT_FALSE(QFile::exists(conflicts));
    EXPECT_EQ(notices(), (QStringList{"All conflicts resolved. Mark the file resolved with: git "
                                      "add levels.LED"}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "notice") << "told without waiting for an answer";
    // The saved file holds the choices.
    f2().OpenLevelset(work);
    EXPECT_EQ(store().cell(2, 3, 4), 404);
    EXPECT_EQ(store().levelName(5), "West");
    EXPECT_TRUE(marks().empty());

    // Another file name, and "Save as" onto the file itself.
    dialogs.shown.clear();
    const QString spaced = dir.filePath("my levels.LED");
    writeWork(spaced, kConflicts);
    f2().TakeOursForAll1->trigger();
    dialogs.fileAnswers.push_back(spaced);
    f2().speichern1->trigger();
    EXPECT_FALSE(QFile::exists(spaced + ".conflicts"));
    EXPECT_EQ(notices(), (QStringList{"All conflicts resolved. Mark the file resolved with: git "
                                      "add 'my levels.LED'"}));

    // A link in the conflicts file's place is left as it is, and nothing is claimed.
    dialogs.shown.clear();
    const QString target = dir.filePath("elsewhere.txt");
    writeWork(work, kConflicts);
    ASSERT_TRUE(QFile::rename(conflicts, target));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(conflicts).constData()),
        0);
    f2().OpenLevelset(work);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f2().conflictWatch->reading(); }, 10000));
    ASSERT_EQ(marks().count(), 4u) << "read through the link";
    f2().TakeTheirsForAll1->trigger();
    f2().speichern2->trigger();
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(conflicts).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(kConflicts));
    EXPECT_TRUE(notices().isEmpty());
}

// Two designers changed the same cell on two branches. The merge, with levelset-tool as git's
// merge driver as the README sets it up, leaves the conflict; the designer takes theirs in the
// editor and saves, the conflicts file is gone, and git takes the file as resolved.
class ConflictGitTest : public EditorTest {
protected:
    QTemporaryDir dir;
    QString repo = dir.filePath("repo");
    QString work = repo + "/levels.LED";

    // A git command in the repository, with no user or system configuration; its output.
    std::string git(const std::string& args, int* status = nullptr) {
        const std::string command = "cd '" + repo.toStdString() + "' && HOME='" +
                                    dir.path().toStdString() + "' GIT_CONFIG_NOSYSTEM=1 git " +
                                    args + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return "cannot run git";
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        const int result = ::pclose(pipe);
        if (status)
            *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        return output;
    }
    void gitOk(const std::string& args) {
        int status = -1;
        const std::string output = git(args, &status);
        ASSERT_EQ(status, 0) << args << ": " << output;
    }
    void commit(const std::string& message) {
        f2().SaveWorkFile(work);
        gitOk("add -A");
        gitOk("commit -q -m '" + message + "'");
    }
};

TEST_F(ConflictGitTest, AConflictingCellTakenTheirsAndSavedIsResolved) {
    ASSERT_TRUE(QDir().mkpath(repo));
    const std::string tool = LEVELSET_TOOL;
    gitOk("init -q -b main .");
    gitOk("config user.name Designer");
    gitOk("config user.email designer@example.org");
    gitOk("config merge.brakkel.name 'Brakkel levelset merge'");
    gitOk("config merge.brakkel.driver '" + tool + " merge %O %A %B --name %P'");
    QFile attributes(repo + "/.gitattributes");
    ASSERT_TRUE(attributes.open(QIODevice::WriteOnly));
    attributes.write("*.LED diff=brakkel merge=brakkel\n");
    attributes.close();
    store().cell(2, 6, 3) = 4; // a ladder
    commit("the base");

    gitOk("checkout -q -b wald");
    store().cell(2, 6, 3) = 404; // a goal on the ladder
    commit("a goal on the ladder");
    gitOk("checkout -q main");
    store().cell(2, 6, 3) = 304; // a donut on the ladder
    commit("a donut on the ladder");

    int status = 0;
    const std::string merge = git("merge --no-edit wald", &status);
    ASSERT_NE(status, 0) << merge;
    ASSERT_TRUE(QFile::exists(work + ".conflicts")) << merge;
    EXPECT_NE(git("status --porcelain").find("UU levels.LED"), std::string::npos);

    showBothWindows(*form1, *form2);
    f2().OpenLevelset(work);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f2().conflictWatch->reading(); }, 10000));
    f2().NextConflict1->trigger();
    ASSERT_EQ(f2().CurrentLevel(), 2);
    ASSERT_EQ(store().cursorColumn, 6);
    ASSERT_EQ(store().cursorRow, 3);
    EXPECT_EQ(store().cell(2, 6, 3), 304) << "the merge kept ours";
    const std::unique_ptr<QMenu> menu = f2().conflictWatch->cellMenu(2, 6, 3, form1.get());
    ASSERT_TRUE(menu);
    itemNamed(*menu, "Take theirs")->trigger();
    EXPECT_EQ(store().cell(2, 6, 3), 404);
    f2().speichern2->trigger();

    EXPECT_FALSE(QFile::exists(work + ".conflicts"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "All conflicts resolved. Mark the file resolved with: git add levels.LED");
    gitOk("add levels.LED");
    gitOk("commit -q --no-edit");
    EXPECT_EQ(git("status --porcelain"), "") << "nothing left over, no conflicts file";
    // What was committed holds theirs.
    store().cell(2, 6, 3) = 0;
    f2().OpenLevelset(work);
    EXPECT_EQ(store().cell(2, 6, 3), 404);
}

// Levels moved in the overview take their marks along, so that a choice is written into the
// level it belongs to; a deleted level's marks go with it.
TEST_F(ConflictResolveTest, MarksFollowLevelsMovedInTheOverview) {
    f2().LevelOverview1->trigger();
    LevelOverview& overview = *f2().levelOverview;
    overview.moveLevelTo(2, 4);
    EXPECT_FALSE(marks().hasLevel(2));
    ASSERT_NE(marks().cell(4, 3, 4), nullptr);
    EXPECT_TRUE(marks().hasLevel(5));
    goToLevel(4);
    EXPECT_TRUE(framed(3, 4));
    take(3, 4, "Take theirs");
    EXPECT_EQ(store().cell(4, 3, 4), 404) << "written into the level that moved there";
    EXPECT_EQ(store().cell(2, 3, 4), 0);

    dialogs.confirmAnswers.push_back(true);
    overview.deleteLevelAt(4);
    // Level 4 (the moved level 2, with its other conflict) is gone; level 5 is level 4 now.
    EXPECT_FALSE(marks().hasLevel(5));
    ASSERT_TRUE(marks().hasLevel(4));
    EXPECT_TRUE(marks().levels.at(4).name.has_value());
    EXPECT_TRUE(marks().levels.at(4).cells.empty());
    EXPECT_EQ(marks().count(), 2u);
}
