#include "EditorFixture.h"

#include "files/WorkFile.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sys/stat.h>

using namespace brakkel;

// Files opened the desktop way: named on the command line or dropped on a window.
class OpenFilesTest : public EditorTest {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // A levelset whose level 1 and level 2 can be told apart from an empty one.
    void saveLevelset(const QString& file) {
        store().cell(1, 3, 4) = 304;
        store().cell(2, 7, 7) = 1000;
        store().levelName(1) = "Start";
        f2().SaveWorkFile(file);
        store().cell(1, 3, 4) = 0;
        store().cell(2, 7, 7) = 0;
        store().levelName(1) = "";
    }
    void saveSingleLevel(const QString& file) {
        store().cell(1, 5, 5) = 402;
        dialogs.fileAnswers.push_back(file);
        f2().einzelnenLevelspeichern1->trigger();
        store().cell(1, 5, 5) = 0;
    }
    // Sends a drop of the given files and tells whether the window took it.
    bool drop(QWidget* window, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &dropped);
        EXPECT_EQ(enter.isAccepted(), dropped.isAccepted());
        return dropped.isAccepted();
    }
    void goToLevel(int level) {
        f2().UpDown6->setPosition(level);
        f2().UpDown6Click();
    }
};

TEST_F(OpenFilesTest, AFileNamedAtStartLoadsAsLoadLevelsetDoes) {
    saveLevelset(path("start.LED"));
    goToLevel(2);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    f2().OpenStartFile({"start.LED"}); // relative to where the editor was started
    QDir::setCurrent(before);

    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(f2().CurrentLevel(), 1);
    EXPECT_EQ(store().cell(1, 3, 4), 304);
    EXPECT_EQ(store().cell(2, 7, 7), 1000);
    EXPECT_EQ(f2().Edit26->text(), "Start");
    EXPECT_EQ(f2().Label17->text(), "Level No: 1");
    EXPECT_TRUE(f2().speichern2->isEnabled());
    EXPECT_EQ(QString::fromStdString(store().workFileName), path("start.LED"));

    // No file named: nothing happens.
    f2().OpenStartFile({});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(OpenFilesTest, AnUnreadableFileAtStartShowsTheLoadErrorAndLeavesTheEditorEmpty) {
    QFile bad(path("bad.LED"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("back.stp\r\n\r\n"); // cut off before its first number
    bad.close();
    // A FIFO would wait for a writer forever, a device never end: both are refused unopened.
    // A file larger than the largest work file is refused before it is read.
    QFile huge(path("huge.LED"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(70'000'000));
    huge.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.LED")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.SLV")).constData(), 0600), 0);
    const struct {
        QString file;
        QString error;
    } cases[] = {
        {path("missing.LED"), "Datei nicht gefunden."},
        {path("bad.LED"), "'' ist kein gültiger Integerwert."},
        {path("fifo.LED"), "Keine reguläre Datei."},
        {path("fifo.SLV"), "Keine reguläre Datei."},
        {"/dev/zero", "Keine reguläre Datei."},
        {path("huge.LED"), "Datei zu groß (70000000 Bytes, höchstens 67188965)"},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        f2().OpenStartFile({c.file});
        EXPECT_EQ(dialogs.errors(), QStringList{c.error})
            << dialogs.errors().join("|").toStdString();
        EXPECT_FALSE(f2().speichern2->isEnabled());
        EXPECT_TRUE(store().workFileName.empty());
        EXPECT_EQ(f2().CurrentLevel(), 1);
        EXPECT_EQ(f2().MaxLevels(), 50);
        EXPECT_EQ(store().levelField, CellArray(30, 50 * 24));
    }
}

// A name that is no UTF-8 (Latin-1 "café") opens from the command line by its bytes, and
// "Save levelset" writes back to that very file.
TEST_F(OpenFilesTest, AFileNamedAtStartInAnotherEncodingOpensAndSavesBack) {
    const std::string file = QFile::encodeName(dir.path()).toStdString() + "/caf\xe9.LED";
    store().cell(1, 3, 4) = 304;
    f2().SaveWorkFileAt(file);
    store().cell(1, 3, 4) = 0;

    f2().OpenStartPath(file);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(store().cell(1, 3, 4), 304);
    EXPECT_EQ(store().workFileName, file);
    ASSERT_TRUE(f2().speichern2->isEnabled());

    store().cell(1, 3, 5) = 1;
    f2().speichern2->trigger();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(ReadWorkFile(file, 30, 24, 50).levelField(3, 5), 1);
    EXPECT_EQ(std::distance(
                  std::filesystem::directory_iterator(QFile::encodeName(dir.path()).toStdString()),
                  std::filesystem::directory_iterator()),
              1);
}

TEST_F(OpenFilesTest, DroppedWorkFilesAndSingleLevelsOpenOnEitherWindow) {
    saveLevelset(path("drop.LED"));
    saveSingleLevel(path("one.SLV"));
    for (QWidget* window :
         {static_cast<QWidget*>(form1.get()), static_cast<QWidget*>(form2.get())}) {
        const std::string where = window->objectName().toStdString();
        store().levelField = CellArray(30, 50 * 24);
        goToLevel(3);

        EXPECT_TRUE(drop(window, {path("drop.LED")})) << where;
        EXPECT_EQ(f2().CurrentLevel(), 1) << where;
        EXPECT_EQ(store().cell(1, 3, 4), 304) << where;
        EXPECT_EQ(QString::fromStdString(store().workFileName), path("drop.LED")) << where;

        // A single level goes into the current level only.
        goToLevel(3);
        EXPECT_TRUE(drop(window, {path("one.SLV")})) << where;
        EXPECT_EQ(store().cell(3, 5, 5), 402) << where;
        EXPECT_EQ(store().cell(1, 5, 5), 0) << where;
        EXPECT_EQ(f2().CurrentLevel(), 3) << where;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// After every way of loading the keys rest on the check report, as after start and a level
// switch: a slider focused before the load must not take the next arrow key.
TEST_F(OpenFilesTest, EveryLoadLeavesTheKeysOnTheCheckReport) {
    saveLevelset(path("set.LED"));
    saveSingleLevel(path("one.SLV"));
    showBothWindows(*form1, f2());
    const struct {
        const char* way;
        std::function<void()> load;
    } ways[] = {
        {"Load levelset",
         [&] {
             dialogs.fileAnswers = {path("set.LED")};
             f2().laden1->trigger();
         }},
        {"Ctrl+O",
         [&] {
             dialogs.fileAnswers = {path("set.LED")};
             QTest::keyClick(f2().TrackBar4, Qt::Key_O, Qt::ControlModifier);
         }},
        {"command line", [&] { f2().OpenStartFile({path("set.LED")}); }},
        {"drop", [&] { EXPECT_TRUE(drop(form2.get(), {path("set.LED")})); }},
        {"Load single level",
         [&] {
             dialogs.fileAnswers = {path("one.SLV")};
             f2().einzelnenLevelladen1->trigger();
         }},
        {"single level dropped", [&] { EXPECT_TRUE(drop(form1.get(), {path("one.SLV")})); }},
        {"recovery restored",
         [&] { f2().RestoreWork(QFile::encodeName(path("set.LED")).toStdString()); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        focusControl(f2().TrackBar4);
        w.load();
        EXPECT_TRUE(dialogs.errors().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), f2().Memo2);
        const int level = f2().CurrentLevel();
        const int32_t loaded = store().extraValue(level, 12);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(store().extraValue(level, 12), loaded);
    }
}

TEST_F(OpenFilesTest, OtherDropsAreRefusedWithoutAChange) {
    saveLevelset(path("drop.LED"));
    QFile other(path("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("1\r\n");
    other.close();
    for (QWidget* window :
         {static_cast<QWidget*>(form1.get()), static_cast<QWidget*>(form2.get())}) {
        const std::string where = window->objectName().toStdString();
        EXPECT_FALSE(drop(window, {path("notes.txt")})) << where;
        EXPECT_FALSE(drop(window, {path("drop.LED"), path("drop.LED")})) << where;
        EXPECT_FALSE(drop(window, {})) << where;
        // While the manual is shown no command can be chosen, and no file opens.
        f2().howtouse1->trigger();
        EXPECT_FALSE(drop(window, {path("drop.LED")})) << where;
        f2().FormKeyDown(nullptr);
    }
    EXPECT_EQ(store().cell(1, 3, 4), 0);
    EXPECT_FALSE(f2().speichern2->isEnabled());
    EXPECT_TRUE(store().workFileName.empty());
    EXPECT_TRUE(dialogs.shown.empty());

    // A dropped work file that cannot be read reports as "Load levelset" does.
    EXPECT_TRUE(drop(form2.get(), {path("missing.LED")}));
    EXPECT_EQ(dialogs.errors(), QStringList{"Datei nicht gefunden."});
}

TEST_F(EditorTest, PalettePicturesNameTheirItemsAndSlidersShowTheirPosition) {
    for (int n = 1; n <= 20; ++n) {
        PaletteImage* slot = f2().image(n);
        if (!slot || !slot->isVisible() || !slot->isEnabled())
            continue;
        slot->clicked();
        EXPECT_EQ(slot->toolTip(), f2().Label27->text()) << n;
        EXPECT_TRUE(slot->toolTip().startsWith("Item: ")) << n;
    }
    EXPECT_EQ(f2().image(1)->toolTip(), "Item: Weak platform");
    EXPECT_EQ(f2().image(20)->toolTip(), "Item: Nubo");
    EXPECT_EQ(f2().image(9)->toolTip(), ""); // a slot without an item

    QSlider* sliders[] = {f2().TrackBar1, f2().TrackBar2, f2().TrackBar3, f2().TrackBar4,
                          f2().TrackBar5};
    const char* atStart[] = {"2", "8", "1", "1", "0"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sliders[i]->toolTip(), atStart[i]) << i;

    // Moved by the designer, or by code when another level is shown.
    f2().TrackBar5->setValue(17);
    EXPECT_EQ(f2().TrackBar5->toolTip(), "17");
    store().extraValue(2, 5) = 2424;
    store().extraValue(2, 12) = 10001;
    f2().UpDown6->setPosition(2);
    f2().UpDown6Click();
    EXPECT_EQ(f2().TrackBar1->toolTip(), "4");
    EXPECT_EQ(f2().TrackBar4->toolTip(), "10");
}
