// File → "Earlier work…": every copy the editor kept, newest work first, and "Open" of one.
#include "EditorFixture.h"

#include "files/LastWorkCopies.h"
#include "files/RecoveryFile.h"
#include "files/TextLines.h"
#include "files/WorkFile.h"
#include "history/EarlierWork.h"
#include "overview/ThumbnailCache.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace brakkel;

namespace {

class EarlierWorkTest : public EditorTest {
protected:
    QTemporaryDir work;
    QTemporaryDir elsewhere;

    EarlierWorkTest() { restart(); }

    void restart() {
        form2.reset();
        form1.reset();
        form1 = std::make_unique<TForm1>();
        form2 = std::make_unique<TForm2>(*form1, dialogs);
        editorSeams(f2()).workFolder = workPath("");
    }
    std::string workPath(const QString& name) const {
        return QFile::encodeName(name.isEmpty() ? work.path() : work.filePath(name)).toStdString();
    }
    void goToLevel(int level) {
        f2().UpDown6->setPosition(level);
        f2().UpDown6Click();
    }
    // An item drawn into a cell, as a stroke reports it.
    void draw(int level, int column, int row, int32_t value) {
        store().cell(level, column, row) = value;
        form1->changes.levelChanged(level);
    }
    // A copy as the editor writes it, with a work time and a level of its own.
    void keepCopy(const QString& name, KeptReason reason, std::time_t changed, int level,
                  const std::string& workFile, int levels, int32_t marker) {
        WorkSnapshot snapshot = f2().TakeWorkSnapshot();
        snapshot.store = LevelStore::withGrid(30, 24, levels);
        // The values a started editor gives every level, which its settings can show.
        for (int l = 1; l <= levels; ++l)
            for (int k = 1; k <= kValueCount; ++k)
                snapshot.store.extraValue(l, k) = store().extraValue(1, k);
        snapshot.store.cell(level, 4, 4) = marker;
        snapshot.maxLevels = levels;
        snapshot.header.maxLevels = levels;
        snapshot.header.currentLevel = level;
        snapshot.workFileName = workFile;
        snapshot.reason = reason;
        snapshot.lastChanged = changed;
        SaveWorkSnapshot(workPath(name), snapshot);
    }
    std::vector<const FakeDialogs::Shown*> notices() const {
        std::vector<const FakeDialogs::Shown*> found;
        for (const auto& s : dialogs.shown)
            if (s.kind == "notice")
                found.push_back(&s);
        return found;
    }
};

constexpr std::time_t kDay = 1797206400; // 2026-12-14 00:00 UTC

} // namespace

// Ctrl+O over changed work: one notice, naming a copy that holds the drawn cell and the
// level the designer was on.
TEST_F(EarlierWorkTest, ALoadThatKeepsTheWorkSaysWhereOnce) {
    const QString other = elsewhere.filePath("other.LED");
    f2().SaveWorkFile(other);
    goToLevel(3);
    draw(3, 5, 6, 4);
    dialogs.shown.clear();
    dialogs.fileAnswers = {other};
    ASSERT_EQ(f2().laden1->shortcut().toString(), "Ctrl+O");
    f2().laden1->trigger();

    ASSERT_EQ(notices().size(), 1u);
    const QString text = notices()[0]->text;
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromUtf8("^Your unsaved changes were kept as "
                                             "(REPLACED-\\d{8}-\\d{6}\\.LED)\\. File → Earlier "
                                             "work… opens them\\.$"))
            .match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const std::string copy = workPath(match.captured(1));
    const TextFile file = TextFile::read(copy);
    const WorkFileHeaderFields header = ReadWorkFileHeaderFields(file);
    EXPECT_EQ(header.currentLevel.line, 15);
    EXPECT_EQ(header.currentLevel.value, 3);
    EXPECT_EQ(ReadWorkFile(copy, 30, 24, 50).levelField(5, 2 * 24 + 6), 4);
    const RecoveredPlace place = recoveredPlace(copy);
    EXPECT_EQ(place.reason, KeptReason::Replaced);
    EXPECT_EQ(place.level, 3);
    EXPECT_TRUE(place.lastChanged);
    EXPECT_EQ(store().cell(3, 5, 6), 0) << "the load took place";
    EXPECT_TRUE(dialogs.errors().isEmpty());

    // Loading again over unchanged work keeps nothing and says nothing.
    dialogs.fileAnswers = {other};
    f2().laden1->trigger();
    EXPECT_EQ(notices().size(), 1u);
}

TEST_F(EarlierWorkTest, ListsEveryKindNewestWorkFirstAndOpensOne) {
    // The last work as the editor leaves it, and earlier copies of each kind.
    draw(1, 1, 1, 4);
    f2().SaveLastWorkAndQuit();
    restart();
    const RecoveredPlace lastWork = recoveredPlace(workPath("LASTWORK.LED"));
    ASSERT_EQ(lastWork.reason, KeptReason::Quit);
    ASSERT_TRUE(lastWork.lastChanged);
    keepCopy("LASTWORK-20261214-090000.LED", KeptReason::Quit, kDay + 9 * 3600, 2,
             "/home/d/Wald.LED", 5, 301);
    keepCopy("REPLACED-20261214-100000.LED", KeptReason::Replaced, kDay + 10 * 3600, 4,
             "/home/d/Berg.LED", 7, 4);
    keepCopy("RECOVER-20261214-080000.LED", KeptReason::Declined, kDay + 8 * 3600, 1, "", 3, 2);

    f2().EarlierWork1->trigger();
    ASSERT_TRUE(f2().earlierWork);
    EarlierWork& window = *f2().earlierWork;
    EXPECT_TRUE(window.isVisible());
    const std::vector<EarlierWorkEntry>& entries = window.entries();
    ASSERT_EQ(entries.size(), 4u);
    const struct {
        const char* file;
        const char* reason;
        const char* workFile;
        int levels;
        int level;
    } expected[] = {
        {"LASTWORK.LED", "the editor was left", "(never saved)", 50, 1},
        {"REPLACED-20261214-100000.LED", "replaced by a load", "Berg.LED", 7, 4},
        {"LASTWORK-20261214-090000.LED", "the editor was left", "Wald.LED", 5, 2},
        {"RECOVER-20261214-080000.LED", "a recovery that was declined", "(never saved)", 3, 1},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].file);
        const QTreeWidgetItem* row = window.list()->topLevelItem(static_cast<int>(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(entries[i].fileName, expected[i].file);
        EXPECT_EQ(row->text(6), expected[i].file);
        EXPECT_EQ(row->text(2), expected[i].reason);
        EXPECT_EQ(row->text(3), expected[i].workFile);
        EXPECT_EQ(entries[i].levels, expected[i].levels);
        EXPECT_EQ(entries[i].level, expected[i].level);
        EXPECT_EQ(entries[i].columns, 30);
        ASSERT_FALSE(entries[i].thumbnail.isNull());
        EXPECT_TRUE(entries[i].problem.isEmpty());
    }
    // The thumbnail is the level that was current, as the overview draws it.
    {
        LevelStore replaced = LevelStore::withGrid(30, 24, 7);
        replaced.cell(4, 4, 4) = 4;
        replaced.foregroundUnit = store().foregroundUnit;
        replaced.cellWidth = store().cellWidth;
        replaced.cellHeight = store().cellHeight;
        ThumbnailCache thumbnails(replaced, form1->art);
        thumbnails.setLevelCount(7);
        EXPECT_EQ(entries[1].thumbnail, thumbnails.thumbnail(4));
        EXPECT_NE(entries[1].thumbnail, thumbnails.thumbnail(1));
    }
    // The difference to the open (empty) work, as diff --stat says it.
    EXPECT_EQ(entries[0].differenceSummary, "1 level changed: 1 cell");
    EXPECT_TRUE(entries[1].difference.startsWith("levels: 50 → 7"))
        << entries[1].difference.toStdString();

    // Open the replaced copy over changed work: its cells come back on its level, and the
    // work it replaces is kept (and said so).
    draw(1, 7, 7, 4);
    dialogs.shown.clear();
    window.list()->setCurrentItem(window.list()->topLevelItem(1));
    window.findChild<QPushButton*>("EarlierWorkOpen")->click();
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(store().cell(4, 4, 4), 4);
    EXPECT_EQ(f2().CurrentLevel(), 4);
    EXPECT_EQ(f2().MaxLevels(), 7);
    EXPECT_EQ(store().workFileName, "/home/d/Berg.LED");
    ASSERT_EQ(notices().size(), 1u);
    const QStringList replaced = QDir(work.path()).entryList({"REPLACED-*.LED"}, QDir::Files);
    ASSERT_EQ(replaced.size(), 2);
    bool keptDrawnWork = false;
    for (const QString& name : replaced)
        if (ParseWorkFileAsRecorded(TextFile::read(workPath(name)), {30, 24, 50})
                .content.levelField(7, 7) == 4)
            keptDrawnWork = notices()[0]->text.contains(name);
    EXPECT_TRUE(keptDrawnWork);
    // The list follows: five copies now, the newest the work just replaced.
    EXPECT_EQ(window.entries().size(), 5u);
    EXPECT_EQ(window.entries()[0].copy.record.reason, KeptReason::Replaced);
}

TEST_F(EarlierWorkTest, DeleteAsksEscapeClosesAndNothingActsUnderTheManual) {
    keepCopy("REPLACED-20261214-100000.LED", KeptReason::Replaced, kDay, 1, "", 2, 4);
    f2().EarlierWork1->trigger();
    EarlierWork& window = *f2().earlierWork;
    ASSERT_EQ(window.entries().size(), 1u);

    // The manual shown: neither Open nor Delete acts.
    f2().howtouse1->trigger();
    dialogs.confirmAnswers = {true};
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    window.deleteCopy(0);
    window.openCopy(0);
    window.showInFolder(0);
    EXPECT_TRUE(QFile::exists(work.filePath("REPLACED-20261214-100000.LED")));
    EXPECT_EQ(store().cell(1, 4, 4), 0);
    EXPECT_TRUE(catcher.urls.isEmpty());
    QTest::keyClick(f2().Memo1, Qt::Key_Escape); // back from the manual

    // "Show in folder" opens the work folder in the file manager.
    window.list()->setCurrentItem(window.list()->topLevelItem(0));
    window.findChild<QPushButton*>("EarlierWorkShowInFolder")->click();
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(QDir(catcher.urls[0].toLocalFile()), QDir(work.path()));

    dialogs.shown.clear();
    dialogs.confirmAnswers = {false};
    window.deleteCopy(0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "confirm");
    EXPECT_TRUE(QFile::exists(work.filePath("REPLACED-20261214-100000.LED")));
    dialogs.confirmAnswers = {true};
    window.deleteCopy(0);
    EXPECT_FALSE(QFile::exists(work.filePath("REPLACED-20261214-100000.LED")));
    EXPECT_TRUE(window.entries().empty());

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Placed as the level overview is (beside the editor windows where the screen has room); a
// side narrower than its buttons still keeps the whole window on the screen. A new editor
// opens it where it was left.
TEST_F(EarlierWorkTest, OpensOnTheScreenBesideTheEditorsAndKeepsItsPlace) {
    showBothWindows(*form1, f2());
    // The editor windows at the screen's left edge: 250 pixels on the right.
    form1->move(0, form1->y());
    f2().move(0, f2().y());
    const QRect editors = form1->frameGeometry() | f2().frameGeometry();
    const QRect screen = f2().screen()->availableGeometry();
    f2().EarlierWork1->trigger();
    ASSERT_TRUE(f2().earlierWork);
    EarlierWork* window = f2().earlierWork;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect frame = window->frameGeometry();
    ASSERT_LT(screen.right() - editors.right(), window->minimumSizeHint().width());
    EXPECT_TRUE(screen.contains(frame));
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    EXPECT_EQ(frame.right(), screen.right()); // over as little of the editors as it can
    EXPECT_EQ(frame.top(), editors.top());

    window->setGeometry(QRect(QPoint(40, 60), QSize(500, 300)));
    const QRect placed = window->geometry();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    restart();
    f2().EarlierWork1->trigger();
    ASSERT_TRUE(f2().earlierWork);
    EXPECT_EQ(f2().earlierWork->geometry(), placed);
}

// The File items keep their order; the new one stands in a group of its own after them.
TEST_F(EarlierWorkTest, TheMenuItemHasAGroupOfItsOwnAfterSaveSingleLevel) {
    QStringList items;
    for (QAction* action : f2().Datei1->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    const qsizetype single = items.indexOf("Save single level");
    ASSERT_GE(single, 0);
    EXPECT_EQ(items.mid(single, 5), (QStringList{"Save single level", "-",
                                                 QString::fromUtf8("Earlier work…"), "-", "Quit"}));
}
