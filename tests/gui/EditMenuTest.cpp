/*
 * Runs the copy, paste, merge, erase, fill, undo and move commands through their menu actions,
 * buttons and shortcuts, and then reads the result back from the store. A copy puts the level's
 * cells and the texts of its value edits into buffers that the paste and merge commands read, so
 * the tests copy first and then switch level. Erase and fill take a snapshot for undo, and the
 * enabled state of the undo item tells whether it can be used. Many checks plant a marker value in
 * a neighbouring level, a buffer or an empty cell, to show that a command stopped where it should.
 */
#include "EditorFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace brakkel;

// Levels and value numbers count from 1, columns and rows from 0. The helpers below read or change
// one level, so a test can compare it whole before and after a command.
class EditMenuTest : public EditorTest {
protected:
    // Switches the level as the tests need it; the value edits follow the level.
    void goToLevel(int level) {
        f2().UpDown6->setPosition(level);
        // The tests type into the value edits next, so these have to show the new level first.
        f2().ShowLevelValues();
    }

    // Runs column by column, so cell (c, r) stands at index c * rowCount + r; with 24 rows, (29,
    // 23) is at 719. FourMovesAroundEmptyTheBottomRowAndRightColumn computes its indices from this
    // order.
    std::vector<int32_t> cells(int level) {
        std::vector<int32_t> result;
        for (int c = 0; c < store().columnCount; ++c)
            for (int r = 0; r < store().rowCount; ++r)
                result.push_back(store().cell(level, c, r));
        return result;
    }
    // Value k lands at index k - 1, the same shift that store().copiedValues uses.
    std::array<int32_t, kValueCount> values(int level) {
        std::array<int32_t, kValueCount> result{};
        for (int k = 1; k <= kValueCount; ++k)
            result[k - 1] = store().extraValue(level, k);
        return result;
    }
    // Takes the texts as shown, so a text that is not a number is kept too.
    QStringList editTexts() {
        QStringList texts;
        for (int k = 1; k <= kValueCount; ++k)
            texts << f2().valueEdit(k)->text();
        return texts;
    }
    // A level with something in many cells: a ladder column, donuts, a goal and a hero.
    void drawSample(int level) {
        for (int r = 0; r < store().rowCount; ++r)
            store().cell(level, 3, r) = 4;
        // Has to come after the loop, which would overwrite it with 4.
        store().cell(level, 3, 5) = 304;
        // The top row, the bottom right corner and the left edge are used on purpose: these are
        // the cells a move pushes out or must carry along correctly.
        store().cell(level, 10, 0) = 400;
        store().cell(level, 29, 23) = 1002;
        store().cell(level, 0, 12) = 300;
    }
    // The move buttons are disabled in the design; enabled here only to press them for real.
    void pressButton(QPushButton* button) {
        // Qt ignores click() on a disabled button, so the move would not run at all without this.
        button->setEnabled(true);
        button->click();
        button->setEnabled(false);
    }
    // In order: paste, merge, insert to all, merge with all. The third one overwrites cells and
    // values, whatever its name suggests.
    std::array<QAction*, 4> pasteItems() {
        return {f2().Leveleinfgen1, f2().Levelmischen1, f2().MitallenLevelnmischen1, f2().Level1};
    }
};

TEST_F(EditMenuTest, PasteMakesTheLevelEqualToTheCopyButKeepsItsName) {
    goToLevel(2);
    drawSample(2);
    for (int k = 1; k <= kValueCount; ++k)
        f2().valueEdit(k)->setText(QString::number(100 + k));
    // The copy keeps the leading zero as text, while the store holds the number 712. That is why
    // the edit reads "712" once it is filled from the store.
    f2().valueEdit(6)->setText("0712"); // copied as the text it is
    store().levelName(5) = "Five";
    f2().Levelkopieren1->trigger();
    EXPECT_EQ(store().copiedValues[5], "0712");
    for (QAction* item : pasteItems())
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();

    goToLevel(5);
    // Switched on by hand, so that the check further down can tell "left alone" from "switched
    // off".
    f2().Rckgngig1->setEnabled(true);
    f2().Leveleinfgen1->trigger();
    EXPECT_EQ(cells(5), cells(2));
    EXPECT_EQ(values(5), values(2));
    EXPECT_EQ(store().extraValue(5, 6), 712);
    EXPECT_EQ(store().levelName(5), "Five");
    EXPECT_EQ(f2().valueEdit(6)->text(), "712"); // shown from the store afterwards
    EXPECT_EQ(f2().Edit26->text(), "Five");
    EXPECT_TRUE(f2().Rckgngig1->isEnabled());
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(EditMenuTest, PasteStoresOnlyTheValuesWhoseTextChanges) {
    // With "every level from here on", only what differs from the edits goes further.
    goToLevel(2);
    f2().valueEdit(1)->setText("5555");
    f2().Levelkopieren1->trigger();
    goToLevel(3);
    // With this checked, a changed value is written from the current level upwards, past the 50
    // levels in use: 5555 reaches level 500 but not level 1. A value whose text stays the same
    // triggers no write.
    f2().CheckBox20->setChecked(true);
    f2().Leveleinfgen1->trigger();
    EXPECT_EQ(store().extraValue(3, 1), 5555);
    EXPECT_EQ(store().extraValue(500, 1), 5555);
    EXPECT_EQ(store().extraValue(100, 2), 0); // value 2 showed the copied text already
    EXPECT_EQ(store().extraValue(2, 1), 5555);
    EXPECT_EQ(store().extraValue(1, 1), 2016);
}

TEST_F(EditMenuTest, PasteReportsAnInvalidCopiedTextAndGoesOn) {
    goToLevel(2);
    f2().valueEdit(1)->setText("11");
    // The edit keeps "x1" although the store refuses it, and copying takes the edit's text. So the
    // bad text gets into the buffer.
    f2().valueEdit(4)->setText("x1"); // reported, stores nothing
    f2().valueEdit(9)->setText("99");
    f2().Levelkopieren1->trigger();
    ASSERT_EQ(store().copiedValues[3], "x1");
    // Drops the error from typing "x1", so that the one found later comes from the paste.
    dialogs.shown.clear();

    goToLevel(5);
    f2().Leveleinfgen1->trigger();
    EXPECT_EQ(dialogs.errors(), QStringList{"'x1' ist kein gültiger Integerwert."});
    EXPECT_EQ(store().extraValue(5, 1), 11);
    // The bad text costs only value 4: values 1 and 9, on either side of it, are both stored.
    EXPECT_EQ(store().extraValue(5, 4), 3008); // the level's own value stays
    EXPECT_EQ(store().extraValue(5, 9), 99);
    EXPECT_EQ(f2().valueEdit(4)->text(), "3008");
}

TEST_F(EditMenuTest, InsertToAllStopsAtAnInvalidTextAfterWritingWhatCameBefore) {
    goToLevel(2);
    drawSample(2);
    for (int k = 1; k <= 3; ++k)
        f2().valueEdit(k)->setText(QString::number(70 + k));
    f2().valueEdit(4)->setText("x1");
    f2().Levelkopieren1->trigger();
    dialogs.shown.clear();

    goToLevel(1);
    const QStringList before = editTexts();
    f2().MitallenLevelnmischen1->trigger();
    EXPECT_EQ(dialogs.errors(), QStringList{"'x1' ist kein gültiger Integerwert."});
    // Level 50 already has the copied cells although the command stopped at a value of level 1, so
    // the cells of these levels are written before that value is reached.
    for (int level : {1, 7, 50})
        EXPECT_EQ(cells(level), cells(2)) << level;
    // Level 1's first three values were written, then the command stopped.
    EXPECT_EQ(store().extraValue(1, 3), 73);
    EXPECT_EQ(store().extraValue(1, 4), 3008);
    // Level 3 still has its starting value, since the values go level by level and the stop came
    // in level 1.
    EXPECT_EQ(store().extraValue(3, 1), 2016);
    // The edits show what level 1 holds now, not what it held before.
    QStringList expected = before;
    expected[0] = "71";
    expected[1] = "72";
    expected[2] = "73";
    EXPECT_EQ(editTexts(), expected);
}

TEST_F(EditMenuTest, MergeFillsOnlyEmptyCells) {
    goToLevel(2);
    drawSample(2);
    f2().Levelkopieren1->trigger();
    goToLevel(4);
    // The copy holds 304 in this cell. The level's own 4 must win, because merging writes only
    // where the level has 0.
    store().cell(4, 3, 5) = 4;   // the copy has a donut on a ladder here
    store().cell(4, 20, 20) = 7; // the copy is empty here
    store().levelName(4) = "Four";
    const auto valuesBefore = values(4);
    f2().Levelmischen1->trigger();

    EXPECT_EQ(store().cell(4, 3, 5), 4);
    EXPECT_EQ(store().cell(4, 20, 20), 7);
    EXPECT_EQ(store().cell(4, 10, 0), 400);
    EXPECT_EQ(store().cell(4, 29, 23), 1002);
    EXPECT_EQ(store().cell(4, 3, 6), 4);
    EXPECT_EQ(values(4), valuesBefore);
    EXPECT_EQ(store().levelName(4), "Four");
}

TEST_F(EditMenuTest, InsertAndMergeWithAllLevelsReachEveryLevelUpToTheCount) {
    goToLevel(2);
    drawSample(2);
    f2().valueEdit(7)->setText("4242");
    f2().Levelkopieren1->trigger();
    store().levelName(30) = "Thirty";
    // Level 51 lies just past the count of 50, so the 5 would be overwritten if the command ran
    // one level too far.
    store().extraValue(51, 7) = 5;

    f2().Rckgngig1->setEnabled(true);
    f2().MitallenLevelnmischen1->trigger();
    for (int level = 1; level <= 50; ++level) {
        EXPECT_EQ(cells(level), cells(2)) << level;
        EXPECT_EQ(values(level), values(2)) << level;
    }
    EXPECT_EQ(store().extraValue(51, 7), 5);
    EXPECT_EQ(store().levelName(30), "Thirty");
    EXPECT_EQ(f2().valueEdit(7)->text(), "4242");
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());

    // Merge with all: the copy lands in the empty cells only, values and names stay.
    goToLevel(9);
    // Erasing first leaves the 2 as the only filled cell in the next copy, so anything else that
    // changes in a level can't come from the merge.
    f2().EraseLevel1->trigger();
    store().cell(9, 3, 5) = 2;
    f2().Levelkopieren1->trigger();
    // Level 9 gets its copied cell cleared as well, to show that the merge also reaches the level
    // the copy came from.
    store().cell(9, 3, 5) = 0;
    // The insert above left 304 here, which a merge would not replace.
    for (int level : {1, 17, 50})
        store().cell(level, 3, 5) = 0;
    store().cell(17, 3, 6) = 5;
    store().extraValue(17, 1) = 17;
    f2().Rckgngig1->setEnabled(true);
    f2().Level1->trigger();
    for (int level : {1, 9, 17, 50})
        EXPECT_EQ(store().cell(level, 3, 5), 2) << level;
    EXPECT_EQ(store().cell(17, 3, 6), 5);
    // Still there from the insert: the copy is empty at this cell, and an empty cell of the copy
    // erases nothing.
    EXPECT_EQ(store().cell(17, 10, 0), 400);
    EXPECT_EQ(store().extraValue(17, 1), 17);
    EXPECT_EQ(store().levelName(30), "Thirty");
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
}

TEST_F(EditMenuTest, EraseAndFillTakeASnapshotThatUndoPutsBack) {
    goToLevel(3);
    drawSample(3);
    const auto original = cells(3);
    const auto level4 = cells(4);
    const std::vector<int32_t> ones(original.size(), 1), empty(original.size(), 0),
        donuts(original.size(), 300);

    // The results are held by reference, so the vectors above must outlive the table. Erase
    // ignores the active item, 1 here, while filling with item 0 gives the same empty level.
    struct Case {
        QAction* item;
        int32_t activeItem;
        const std::vector<int32_t>& result;
    } cases[] = {
        {f2().EraseLevel1, 1, empty},
        {f2().LevelmitaktiverKachelfllen1, 1, ones},
        {f2().LevelmitaktiverKachelfllen1, 0, empty},
        {f2().LevelmitaktiverKachelfllen1, 300, donuts},
    };
    for (const Case& c : cases) {
        store().activeItem = c.activeItem;
        c.item->trigger();
        EXPECT_EQ(cells(3), c.result) << c.activeItem;
        EXPECT_TRUE(f2().Rckgngig1->isEnabled());
        // Undo puts the drawn level back and switches itself off, so each case starts from the
        // same cells.
        f2().Rckgngig1->trigger();
        EXPECT_EQ(cells(3), original);
        EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    }
    EXPECT_EQ(cells(4), level4);
}

TEST_F(EditMenuTest, MoveUpDropsTheTopRowAndLeavesTheNextLevelAlone) {
    goToLevel(3);
    drawSample(3);
    // If the move pulled in the row after row 23, this 2 would turn up at the bottom of level 3.
    store().cell(4, 10, 0) = 2; // the first row of the next level
    const auto level2 = cells(2);
    pressButton(f2().Button2); // "^"

    EXPECT_EQ(store().cell(3, 10, 0), 0); // the goal is gone
    // Each cell goes from row r to r - 1: the 304 drawn in row 5 is now in row 4.
    EXPECT_EQ(store().cell(3, 3, 4), 304);
    EXPECT_EQ(store().cell(3, 0, 11), 300);
    EXPECT_EQ(store().cell(3, 29, 22), 1002);
    for (int c = 0; c < 30; ++c)
        EXPECT_EQ(store().cell(3, c, 23), 0) << c;
    EXPECT_EQ(store().cell(4, 10, 0), 2);
    EXPECT_EQ(cells(2), level2);
}

TEST_F(EditMenuTest, FourMovesAroundEmptyTheBottomRowAndRightColumn) {
    goToLevel(50); // the last level: nothing beyond it may be touched
    drawSample(50);
    // A marker to follow: (0, 0) goes to (0, 1), then (1, 1), and the last two moves bring it
    // back.
    store().cell(50, 0, 0) = 5;
    const auto level49 = cells(49);
    auto expected = cells(50);
    // Down pushes out row 23 and right pushes out column 29. Up and left then drop only the row
    // and column that were just emptied, so all other cells return to their places.
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 24; ++r)
            if (c == 29 || r == 23)
                expected[static_cast<std::size_t>(c * 24 + r)] = 0;
    f2().Rckgngig1->setEnabled(true);
    // A snapshot would overwrite this 99.
    store().undoBuffer(1, 1) = 99;

    pressButton(f2().Button3); // "v"
    EXPECT_EQ(store().cell(50, 0, 1), 5);
    EXPECT_EQ(store().cell(50, 0, 0), 0);
    pressButton(f2().Button4); // ">"
    EXPECT_EQ(store().cell(50, 1, 1), 5);
    pressButton(f2().Button2); // "^"
    pressButton(f2().Button1); // "<"
    EXPECT_EQ(cells(50), expected);
    EXPECT_EQ(cells(49), level49);
    // No snapshot, and the undo item stays as it was.
    EXPECT_EQ(store().undoBuffer(1, 1), 99);
    EXPECT_TRUE(f2().Rckgngig1->isEnabled());
}

// Which commands switch "Undo last action" on, off, or leave it.
TEST_F(EditMenuTest, UndoItemFollowsTheOperationsThatTouchIt) {
    // The paste and merge items are disabled until something is copied, and triggering a disabled
    // action does nothing.
    f2().Levelkopieren1->trigger();
    // Undo is called directly instead of through its item, because the item is disabled in the
    // round that starts from false.
    struct Case {
        const char* what;
        std::function<void()> run;
        enum { On, Off, Unchanged } effect;
    } cases[] = {
        {"erase", [&] { f2().EraseLevel1->trigger(); }, Case::On},
        {"fill", [&] { f2().LevelmitaktiverKachelfllen1->trigger(); }, Case::On},
        {"undo", [&] { f2().Rckgngig1Click(); }, Case::Off},
        {"insert to all", [&] { f2().MitallenLevelnmischen1->trigger(); }, Case::Off},
        {"merge with all", [&] { f2().Level1->trigger(); }, Case::Off},
        {"copy", [&] { f2().Levelkopieren1->trigger(); }, Case::Unchanged},
        {"paste", [&] { f2().Leveleinfgen1->trigger(); }, Case::Unchanged},
        {"merge", [&] { f2().Levelmischen1->trigger(); }, Case::Unchanged},
        {"move", [&] { pressButton(f2().Button4); }, Case::Unchanged},
    };
    // Both starting states are needed: from true alone, "unchanged" would look the same as "on",
    // and from false alone the same as "off".
    for (const Case& c : cases)
        for (bool before : {false, true}) {
            f2().Rckgngig1->setEnabled(before);
            c.run();
            const bool expected = c.effect == Case::On    ? true
                                  : c.effect == Case::Off ? false
                                                          : before;
            EXPECT_EQ(f2().Rckgngig1->isEnabled(), expected) << c.what << " from " << before;
        }
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(EditMenuTest, PasteItemsNeedACopyAndGoWhenTheArraysAreRecreated) {
    for (QAction* item : pasteItems())
        EXPECT_FALSE(item->isEnabled());
    // Disabled, they do nothing.
    store().copyBuffer(0, 0) = 7;
    f2().Leveleinfgen1->trigger();
    f2().MitallenLevelnmischen1->trigger();
    EXPECT_EQ(store().cell(1, 0, 0), 0);

    f2().Levelkopieren1->trigger();
    for (QAction* item : pasteItems())
        EXPECT_TRUE(item->isEnabled());
    // Recreating the arrays makes the copy unusable, so the items have to go with it.
    f2().ResizeLevelArrays();
    for (QAction* item : pasteItems())
        EXPECT_FALSE(item->isEnabled());
}

// The shortcuts of the Edit menu work from either window unless a text field has the focus.
class ShortcutTest : public EditMenuTest {
protected:
    // Key events and focus need visible windows, and the shortcuts are tried from both.
    void SetUp() override { showBothWindows(*form1, *form2); }
    void focus(QWidget* control) { focusControl(control); }
    void ctrl(QWidget* target, Qt::Key key) { QTest::keyClick(target, key, Qt::ControlModifier); }
};

TEST_F(ShortcutTest, EditShortcutsWorkFromBothWindows) {
    for (QWidget* target :
         {static_cast<QWidget*>(form1->DXDraw1), static_cast<QWidget*>(f2().Button7)}) {
        const std::string where = target->objectName().toStdString();
        focus(target);
        store().cell(1, 0, 0) = 4;
        store().cell(1, 1, 0) = 0;
        ctrl(target, Qt::Key_C);
        // Proves that Ctrl+C arrived. It can fail in the second round only because the arrays are
        // recreated at the end of the first.
        ASSERT_TRUE(f2().Leveleinfgen1->isEnabled()) << where;

        f2().EraseLevel1->trigger(); // snapshot of the level with the ladder
        store().cell(1, 1, 0) = 2;
        // After the erase, cell (0, 0) is empty and takes the copied 4, while the 2 in (1, 0)
        // stays.
        ctrl(target, Qt::Key_M);
        EXPECT_EQ(store().cell(1, 0, 0), 4) << where;
        EXPECT_EQ(store().cell(1, 1, 0), 2) << where;

        // Unlike the merge, paste also copies empty cells, so the 2 becomes 0.
        ctrl(target, Qt::Key_V);
        EXPECT_EQ(store().cell(1, 1, 0), 0) << where;

        // Not part of the snapshot, so it must vanish when undo brings back the level as it was
        // before the erase.
        store().cell(1, 5, 5) = 6;
        ctrl(target, Qt::Key_Z);
        EXPECT_EQ(store().cell(1, 5, 5), 0) << where;
        EXPECT_EQ(store().cell(1, 0, 0), 4) << where;
        EXPECT_FALSE(f2().Rckgngig1->isEnabled()) << where;

        f2().ResizeLevelArrays(); // empties the clipboard for the next round
    }
}

TEST_F(ShortcutTest, ATextFieldWithTheFocusKeepsItsOwnKeys) {
    focus(f2().Edit26);
    f2().Edit26->setText("Cave");
    // Without a selection, Ctrl+C in the field would have nothing to copy.
    f2().Edit26->selectAll();
    ctrl(f2().Edit26, Qt::Key_C);
    EXPECT_FALSE(f2().Leveleinfgen1->isEnabled()); // no level was copied
    EXPECT_EQ(QApplication::clipboard()->text(), "Cave");

    // Makes paste available; otherwise Ctrl+V could leave the level alone just because the item is
    // disabled. The copied cell is empty, so a paste would replace the 5 set next.
    f2().Levelkopieren1->trigger();
    store().cell(1, 0, 0) = 5;
    ctrl(f2().Edit26, Qt::Key_V);
    EXPECT_EQ(store().cell(1, 0, 0), 5); // the level was not pasted

    // The snapshot holds the 5. If Ctrl+Z reached the level, the 5 would return and the undo item
    // would go off.
    f2().EraseLevel1->trigger();
    ctrl(f2().Edit26, Qt::Key_Z);
    EXPECT_TRUE(f2().Rckgngig1->isEnabled());
    EXPECT_EQ(store().cell(1, 0, 0), 0);
}
