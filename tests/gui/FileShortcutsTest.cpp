#include "EditorFixture.h"
#include "editing/Undo.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace brakkel;

// Ctrl+O, Ctrl+S and Ctrl+Shift+S on the File items, from either window.
class FileShortcutsTest : public EditorTest {
protected:
    QTemporaryDir dir;

    void SetUp() override { showBothWindows(*form1, *form2); }
    void focus(QWidget* control) { focusControl(control); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The title of the file dialog the last key brought up, or empty for none.
    QString dialogAfter(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers,
                        std::optional<QString> answer) {
        const std::size_t before = dialogs.dialogsRun.size();
        dialogs.fileAnswers.push_back(std::move(answer));
        QTest::keyClick(target, key, modifiers);
        if (dialogs.dialogsRun.size() == before) {
            dialogs.fileAnswers.pop_back();
            return {};
        }
        return dialogs.dialogsRun.back().title;
    }
    static QWidget* canvas(TForm1& form1) { return form1.DXDraw1; }
    // A combination whose modifiers were already held: only its last key arrives. (Pressing
    // Ctrl itself is a key, and any key returns from the manual.)
    QString dialogAfterHeld(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        const std::size_t before = dialogs.dialogsRun.size();
        dialogs.fileAnswers.push_back(path("never.LED"));
        QTest::simulateEvent(target, true, key, modifiers, QString(), false);
        QTest::simulateEvent(target, false, key, modifiers, QString(), false);
        if (dialogs.dialogsRun.size() == before) {
            dialogs.fileAnswers.pop_back();
            return {};
        }
        return dialogs.dialogsRun.back().title;
    }
};

TEST_F(FileShortcutsTest, SaveLoadAndSaveAsKeysWorkFromBothWindows) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    for (QWidget* target : {canvas(*form1), static_cast<QWidget*>(f2().Button7)}) {
        const std::string where = target->objectName().toStdString();
        const QString first = path(QString::fromStdString(where) + "-first.LED");
        const QString second = path(QString::fromStdString(where) + "-second.LED");
        // As right after start: nothing saved or loaded yet.
        f2().speichern2->setEnabled(false);
        focus(target);

        // Ctrl+S before the first save asks for a name.
        store().cell(1, 2, 2) = 4;
        EXPECT_EQ(dialogAfter(target, Qt::Key_S, ctrl, first), "save Levelset (*.LED)") << where;
        ASSERT_TRUE(QFile::exists(first)) << where;
        EXPECT_TRUE(f2().speichern2->isEnabled()) << where;

        // Now it writes to that file without a question.
        QFile::remove(first);
        EXPECT_EQ(dialogAfter(target, Qt::Key_S, ctrl, std::nullopt), "") << where;
        EXPECT_TRUE(QFile::exists(first)) << where;

        // Ctrl+Shift+S always asks.
        EXPECT_EQ(dialogAfter(target, Qt::Key_S, ctrlShift, second), "save Levelset (*.LED)")
            << where;
        EXPECT_TRUE(QFile::exists(second)) << where;
        EXPECT_EQ(store().workFileName, second.toStdString()) << where;

        // Ctrl+O loads, and "Save levelset" then writes back to the loaded file.
        store().cell(1, 2, 2) = 0;
        EXPECT_EQ(dialogAfter(target, Qt::Key_O, ctrl, first), "Load levelset (*.LED)") << where;
        EXPECT_EQ(store().cell(1, 2, 2), 4) << where;
        EXPECT_EQ(store().workFileName, first.toStdString()) << where;
    }
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(FileShortcutsTest, CancelledKeysChangeNothingAndTheOtherShortcutsStay) {
    focus(f2().Button7);
    EXPECT_EQ(dialogAfter(f2().Button7, Qt::Key_S, Qt::ControlModifier, std::nullopt),
              "save Levelset (*.LED)");
    EXPECT_FALSE(f2().speichern2->isEnabled());
    EXPECT_EQ(dialogAfter(f2().Button7, Qt::Key_O, Qt::ControlModifier, std::nullopt),
              "Load levelset (*.LED)");
    EXPECT_TRUE(store().workFileName.empty());

    EXPECT_EQ(f2().laden1->shortcut().toString(), "Ctrl+O");
    EXPECT_EQ(f2().speichern2->shortcut().toString(), "Ctrl+S");
    EXPECT_EQ(f2().speichern1->shortcut().toString(), "Ctrl+Shift+S");
    EXPECT_EQ(f2().Beenden1->shortcut().toString(), "Ctrl+Q");
    EXPECT_EQ(f2().Rckgngig1->shortcut().toString(), "Ctrl+Z");
}

TEST_F(FileShortcutsTest, NoFileKeyWorksWhileTheManualIsShown) {
    for (bool saved : {false, true}) {
        f2().speichern2->setEnabled(saved);
        store().workFileName = path("never.LED").toStdString();
        // The panel, and the button with it, gives way to the manual.
        for (QWidget* target : {canvas(*form1), static_cast<QWidget*>(f2().Memo1)}) {
            for (auto [key, modifiers] :
                 {std::pair{Qt::Key_O, Qt::KeyboardModifiers(Qt::ControlModifier)},
                  {Qt::Key_S, Qt::KeyboardModifiers(Qt::ControlModifier)},
                  {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}}) {
                f2().howtouse1->trigger();
                focus(target);
                EXPECT_EQ(dialogAfterHeld(target, key, modifiers), "")
                    << target->objectName().toStdString() << " " << key;
                EXPECT_FALSE(QFile::exists(path("never.LED")));
                // The key still returns from the manual, as any key does.
                EXPECT_TRUE(f2().Memo1->isHidden());
            }
        }
    }
    // The other menus' keys likewise: Ctrl+Z only returns from the manual.
    brakkel::TakeUndoSnapshot(store(), f2().CurrentLevel());
    f2().Rckgngig1->setEnabled(true);
    store().cell(1, 0, 0) = 5;
    f2().howtouse1->trigger();
    focus(f2().Memo1);
    QTest::simulateEvent(f2().Memo1, true, Qt::Key_Z, Qt::ControlModifier, QString(), false);
    EXPECT_TRUE(f2().Memo1->isHidden());
    EXPECT_EQ(store().cell(1, 0, 0), 5);
    EXPECT_TRUE(f2().Rckgngig1->isEnabled());
    EXPECT_TRUE(dialogs.shown.empty());
}
