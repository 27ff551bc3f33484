/*
 * Drives the editor's undo and redo through mouse strokes, key presses and menu actions, with the
 * history switch off and on. A stroke puts the active item into cells of the current level,
 * topRow() reads that level back as digits, and expectItems() compares the enabled state of the
 * two menu items. State carries over between the passes of a loop, so some loops empty the level
 * or the history before they go round again.
 */
#include "EditorFixture.h"

#include "editor/Controls.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace brakkel;

// Both windows shown, so that strokes come from real mouse events and the shortcuts reach
// the windows as they do from the keyboard.
class UndoHistoryTest : public EditorTest {
protected:
    void SetUp() override { showBothWindows(*form1, *form2); }

    QWidget* surface() { return form1->DXDraw1; }
    // Press on the first cell, cross the others, release on the last.
    void stroke(int32_t item, std::initializer_list<std::pair<int, int>> cells) {
        // Set straight in the store and not restored here, so a later command that uses the active
        // item needs to set it again.
        store().activeItem = item;
        QCursor::setPos(0, 0); // so that the first move arrives
        const auto first = centre(cells.begin()->first, cells.begin()->second);
        QTest::mouseMove(surface(), first);
        QTest::mousePress(surface(), Qt::LeftButton, {}, first);
        QPoint last = first;
        for (auto [c, r] : cells) {
            last = centre(c, r);
            QTest::mouseMove(surface(), last);
        }
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, last);
    }
    // Qt's window shortcuts fire in the active window, so the control's window must be active
    // before keys are sent. A failed ASSERT leaves this helper but not the calling test.
    void focus(QWidget* control) {
        control->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(control->window()));
        control->setFocus();
    }
    void keys(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(target, key, modifiers);
    }
    void undoKey(QWidget* target) { keys(target, Qt::Key_Z, Qt::ControlModifier); }

    // Goes through the action, so that the code behind the menu item runs. The state is compared
    // first because a trigger flips it.
    void switchHistory(bool on) {
        if (f2().undohistory1->isChecked() != on)
            f2().undohistory1->trigger();
        ASSERT_EQ(f2().undohistory1->isChecked(), on);
    }
    void clickLevel(UpDown::Button direction) { f2().UpDown6->click(direction); }

    int32_t cell(int column, int row) { return store().cell(f2().CurrentLevel(), column, row); }
    // The first row of the current level as digits, enough to tell the steps apart.
    std::string topRow() {
        // Adding the item to '0' gives one readable digit for items 0 to 9: cells 1, 1, 2, 0, 0, 0
        // read "112000".
        std::string row;
        for (int c = 0; c < 6; ++c)
            row += static_cast<char>('0' + cell(c, 0));
        return row;
    }
    void expectItems(bool undo, bool redo, const std::string& where) {
        EXPECT_EQ(f2().Rckgngig1->isEnabled(), undo) << where;
        EXPECT_EQ(f2().Redo1->isEnabled(), redo) << where;
    }
};

TEST_F(UndoHistoryTest, SwitchAndRedoSitInTheirMenusOffAtFirstStart) {
    const QList<QAction*> options = f2().Otions1->actions();
    ASSERT_GE(options.size(), 2);
    EXPECT_EQ(options[0], f2().showstatus1);
    EXPECT_EQ(options[1], f2().undohistory1);
    EXPECT_EQ(f2().undohistory1->text(), "Undo history");
    EXPECT_TRUE(f2().undohistory1->isCheckable());
    EXPECT_FALSE(f2().undohistory1->isChecked());

    const QList<QAction*> edit = f2().Bearbeiten1->actions();
    ASSERT_GE(edit.size(), 3);
    EXPECT_EQ(edit[0], f2().Rckgngig1);
    EXPECT_EQ(edit[1], f2().Redo1);
    EXPECT_EQ(edit[2], f2().EraseLevel1);
    EXPECT_EQ(f2().Redo1->text(), "Redo");
    QStringList shortcuts;
    for (const QKeySequence& sequence : f2().Redo1->shortcuts())
        shortcuts << sequence.toString();
    EXPECT_EQ(shortcuts, (QStringList{"Ctrl+Y", "Ctrl+Shift+Z"}));
    EXPECT_FALSE(f2().Redo1->isEnabled());
}

// With the switch off, never on or on and off again, the undo keeps its single step.
TEST_F(UndoHistoryTest, SwitchedOffTheUndoTakesBackOneStrokeOnly) {
    // The second pass makes a stroke with the history on before switching it off, so anything left
    // over from that stroke would show in the same checks.
    for (bool wasOn : {false, true}) {
        const std::string where = wasOn ? "switched on and off" : "never on";
        if (wasOn) {
            switchHistory(true);
            stroke(3, {{5, 0}});
            switchHistory(false);
        }
        // Erasing empties the level but also takes a snapshot. The undo item is disabled by hand
        // so that finding it enabled later is the work of the strokes.
        f2().EraseLevel1->trigger();
        f2().Rckgngig1->setEnabled(false);
        focus(surface());

        stroke(1, {{0, 0}, {1, 0}});
        stroke(2, {{2, 0}});
        expectItems(true, false, where);
        undoKey(surface());
        EXPECT_EQ(topRow(), "110000") << where; // only the second stroke went
        expectItems(false, false, where);
        undoKey(surface()); // a second Ctrl+Z does nothing
        EXPECT_EQ(topRow(), "110000") << where;
        keys(surface(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(topRow(), "110000") << where;

        // A paste takes no snapshot: the undo goes back to before the stroke, the paste too.
        f2().Levelkopieren1->trigger();
        stroke(4, {{3, 0}});
        f2().EraseLevel1->trigger(); // the snapshot now holds the stroke
        // The snapshot is now the empty level and the row reads 000050. The paste writes 110000
        // over it, and one undo goes straight to 000000.
        stroke(5, {{4, 0}});
        f2().Leveleinfgen1->trigger();
        EXPECT_EQ(topRow(), "110000") << where;
        undoKey(surface());
        EXPECT_EQ(topRow(), "000000") << where;
        expectItems(false, false, where);
    }
}

TEST_F(UndoHistoryTest, SwitchedOnUndoAndRedoGoManyStepsFromBothWindows) {
    switchHistory(true);
    expectItems(false, false, "on, nothing done");
    // The strokes go to the drawing surface in both passes; the key presses go to target.
    for (QWidget* target :
         {static_cast<QWidget*>(surface()), static_cast<QWidget*>(f2().Button7)}) {
        const std::string where = target->objectName().toStdString();
        focus(target);
        stroke(1, {{0, 0}, {1, 0}});
        stroke(2, {{2, 0}});
        f2().Levelkopieren1->trigger();
        stroke(3, {{3, 0}});
        f2().Leveleinfgen1->trigger(); // a step too: puts back "112000"
        EXPECT_EQ(topRow(), "112000") << where;
        expectItems(true, false, where);

        undoKey(target);
        EXPECT_EQ(topRow(), "112300") << where;
        expectItems(true, true, where);
        undoKey(target);
        undoKey(target);
        EXPECT_EQ(topRow(), "110000") << where;
        undoKey(target);
        EXPECT_EQ(topRow(), "000000") << where;
        expectItems(false, true, where);
        undoKey(target); // nothing older
        EXPECT_EQ(topRow(), "000000") << where;

        // Ctrl+Y brings back the first stroke and Ctrl+Shift+Z the second. The third stroke and
        // the paste are still ahead, so redo stays enabled.
        keys(target, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(topRow(), "110000") << where;
        keys(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(topRow(), "112000") << where;
        expectItems(true, true, where);
        // A new change drops the way forward.
        stroke(6, {{5, 0}});
        EXPECT_EQ(topRow(), "112006") << where;
        expectItems(true, false, where);
        keys(target, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(topRow(), "112006") << where;

        // Switched off and on: the history starts from nothing.
        switchHistory(false);
        switchHistory(true);
        // Erasing with the history on is a step of its own, so the switch goes off and on once
        // more. The next pass then starts with an empty level and no steps.
        f2().EraseLevel1->trigger();
        switchHistory(false);
        switchHistory(true);
        expectItems(false, false, where);
    }
}

TEST_F(UndoHistoryTest, EveryLevelKeepsItsOwnStepsAcrossLevelSwitches) {
    switchHistory(true);
    stroke(1, {{0, 0}});
    stroke(2, {{1, 0}});
    clickLevel(UpDown::Button::Next);
    ASSERT_EQ(f2().CurrentLevel(), 2);
    expectItems(false, false, "level 2, nothing done");
    stroke(5, {{0, 0}});
    // Level 2 now has a redo and no undo, the reverse of level 1, so the two items tell which
    // level's steps are in use after each switch.
    undoKey(f2().Button7);
    expectItems(false, true, "level 2 after undo");

    clickLevel(UpDown::Button::Prev);
    expectItems(true, false, "back on level 1");
    EXPECT_EQ(topRow(), "120000");
    undoKey(f2().Button7);
    EXPECT_EQ(topRow(), "100000");

    clickLevel(UpDown::Button::Next);
    expectItems(false, true, "back on level 2");
    keys(f2().Button7, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(topRow(), "500000");
}

TEST_F(UndoHistoryTest, EveryCommandOnTheLevelIsOneStep) {
    QTemporaryDir dir;
    switchHistory(true);
    // Written straight into the store, so no step is recorded: 420000 is the state the last undo
    // must reach.
    store().cell(1, 0, 0) = 4;
    store().cell(1, 1, 0) = 2;
    f2().valueEdit(1)->setText("77");
    f2().Levelkopieren1->trigger();
    dialogs.fileAnswers.push_back(dir.filePath("one.SLV"));
    f2().einzelnenLevelspeichern1->trigger();
    f2().valueEdit(1)->setText("88"); // the paste and the load bring back 77
    f2().EraseLevel1->trigger();
    store().activeItem = 6;
    f2().LevelmitaktiverKachelfllen1->trigger();
    f2().Leveleinfgen1->trigger();
    f2().EraseLevel1->trigger();
    store().cell(1, 1, 0) = 0;
    // Merging the copied 420000 into the erased level gives 420000 again, and the move below makes
    // it 042000.
    f2().Levelmischen1->trigger();
    f2().Button4->setEnabled(true); // disabled in the design; pressed here for real
    f2().Button4->click();          // ">"
    f2().Button4->setEnabled(false);
    dialogs.fileAnswers.push_back(dir.filePath("one.SLV"));
    f2().einzelnenLevelladen1->trigger();
    ASSERT_TRUE(dialogs.errors().isEmpty());

    // Back through load, move, merge, erase, paste, fill and erase: seven steps.
    const char* expected[] = {"420000", "042000", "420000", "000000", "420000", "666666", "000000"};
    // Each pass checks the row a command left and then undoes that command, newest first: 420000
    // from the load, 042000 from the move, down to 000000 from the first erase. The seventh undo
    // lands on the starting row.
    for (const char* row : expected) {
        EXPECT_EQ(topRow(), row);
        f2().Rckgngig1->trigger();
    }
    EXPECT_EQ(topRow(), "420000");
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    EXPECT_TRUE(f2().Redo1->isEnabled());
    // Values stay outside the history.
    EXPECT_EQ(store().extraValue(1, 1), 77);
    EXPECT_EQ(f2().valueEdit(1)->text(), "77");
}

TEST_F(UndoHistoryTest, WholesaleChangesClearEveryLevelsSteps) {
    QTemporaryDir dir;
    const QString file = dir.filePath("set.LED");
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"load levelset",
         [&] {
             // The save at the start of the pass used up one answer, so the load needs its own,
             // naming the file just saved.
             dialogs.fileAnswers.push_back(file);
             f2().laden1->trigger();
         }},
        {"insert to all level", [&] { f2().MitallenLevelnmischen1->trigger(); }},
        {"merge with all level", [&] { f2().Level1->trigger(); }},
        {"level count", [&] { f2().UpDown7->click(UpDown::Button::Prev); }},
        {"column count", [&] { f2().UpDown3->click(UpDown::Button::Prev); }},
        {"row count", [&] { f2().UpDown4->click(UpDown::Button::Next); }},
    };
    switchHistory(true);
    for (const Case& c : cases) {
        dialogs.fileAnswers.push_back(file);
        f2().speichern1->trigger();
        f2().Levelkopieren1->trigger();
        clickLevel(UpDown::Button::Next);
        // One step on level 2, then two strokes and an undo on level 1: both levels hold steps,
        // and level 1 holds them in both directions. A change that cleared the current level alone
        // would fail below.
        stroke(1, {{0, 0}});
        clickLevel(UpDown::Button::Prev);
        stroke(2, {{0, 0}});
        stroke(3, {{1, 0}});
        f2().Rckgngig1->trigger();
        ASSERT_TRUE(f2().Redo1->isEnabled()) << c.what;

        c.run();
        ASSERT_TRUE(dialogs.errors().isEmpty()) << c.what;
        expectItems(false, false, c.what);
        // The menu items speak for the current level; zero bytes means that no level has stored
        // steps left.
        EXPECT_EQ(f2().editor.history().bytesUsed(), 0u) << c.what;
        clickLevel(UpDown::Button::Next);
        expectItems(false, false, c.what);
        clickLevel(UpDown::Button::Prev);
    }
}

TEST_F(UndoHistoryTest, TurningTheSwitchOffDropsTheHistory) {
    switchHistory(true);
    stroke(1, {{0, 0}});
    stroke(2, {{1, 0}});
    f2().Rckgngig1->trigger();
    switchHistory(false);
    expectItems(false, false, "off");
    EXPECT_EQ(f2().editor.history().bytesUsed(), 0u);
    switchHistory(true);
    expectItems(false, false, "on again");
    EXPECT_EQ(topRow(), "100000");

    // Switched off, the next stroke takes the one-step snapshot as always.
    switchHistory(false);
    // The row becomes 101000 with 100000 as its snapshot. The undo uses that up and offers no
    // redo, so both items end disabled.
    stroke(3, {{2, 0}});
    f2().Rckgngig1->trigger();
    EXPECT_EQ(topRow(), "100000");
    expectItems(false, false, "one-step undo done");
}

TEST_F(UndoHistoryTest, TheSwitchSurvivesARestart) {
    // True comes first because the switch is off at first start, so a setting that was not stored
    // would fail at once. The false pass then shows that switching off replaces the stored true.
    for (bool on : {true, false}) {
        switchHistory(on);
        // form2 was built with *form1, so it is destroyed first and created last.
        form2.reset();
        form1.reset();
        form1 = std::make_unique<TForm1>();
        form2 = std::make_unique<TForm2>(*form1, dialogs);
        EXPECT_EQ(f2().undohistory1->isChecked(), on);
        expectItems(false, false, on ? "restarted on" : "restarted off");
    }
}
