#include "EditorFixture.h"

#include "editing/Painting.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

using namespace brakkel;

// The canvas window is shown, so that moves without a button reach the surface as they do
// from a real mouse.
class CanvasTest : public EditorTest {
protected:
    void SetUp() override {
        form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    }

    QWidget* surface() { return form1->DXDraw1; }
    // Without a button held a move goes through the platform cursor, which reports nothing
    // when it already stands there; leaving the window first makes every move arrive.
    void move(QPoint p) {
        if (held_ == Qt::NoButton)
            QCursor::setPos(0, 0);
        QTest::mouseMove(surface(), p);
    }
    void press(Qt::MouseButton button, QPoint p) {
        held_ |= button;
        QTest::mousePress(surface(), button, {}, p);
    }
    void release(Qt::MouseButton button, QPoint p) {
        held_ &= ~Qt::MouseButtons(button);
        QTest::mouseRelease(surface(), button, {}, p);
    }
    // Moves to the first cell, presses, crosses the others and releases on the last.
    void stroke(Qt::MouseButton button, std::initializer_list<QPoint> cells) {
        const QPoint* it = cells.begin();
        move(*it);
        press(button, *it);
        for (++it; it != cells.end(); ++it)
            move(*it);
        release(button, *(cells.end() - 1));
    }

    int32_t& cell(int column, int row) { return store().cell(f2().CurrentLevel(), column, row); }
    // The cells of the current level, column by column.
    std::vector<int32_t> level(int number) {
        std::vector<int32_t> cells;
        for (int c = 0; c < store().columnCount; ++c)
            for (int r = 0; r < store().rowCount; ++r)
                cells.push_back(store().cell(number, c, r));
        return cells;
    }

private:
    Qt::MouseButtons held_; // pressed and not yet released by this test
};

TEST_F(CanvasTest, StrokePaintsTheCellsItCrossesOnTheCurrentLevelOnly) {
    f2().UpDown6->setPosition(3);
    store().activeItem = 4; // ladder
    const std::vector<int32_t> level2 = level(2), level4 = level(4);

    move(centre(6, 6)); // a move without a button paints nothing
    EXPECT_EQ(store().cursorColumn, 6);
    EXPECT_EQ(store().cursorRow, 6);
    stroke(Qt::LeftButton, {centre(2, 3), centre(3, 3), centre(4, 3), centre(4, 4)});
    move(centre(8, 8)); // after the release nothing more is painted

    std::vector<int32_t> expected(static_cast<std::size_t>(30 * 24), 0);
    for (auto [c, r] : {std::pair{2, 3}, {3, 3}, {4, 3}, {4, 4}})
        expected[static_cast<std::size_t>(c * 24 + r)] = 4;
    EXPECT_EQ(level(3), expected);
    EXPECT_EQ(level(2), level2);
    EXPECT_EQ(level(4), level4);
    EXPECT_EQ(store().paintMode, kPaintModeStopped);
    EXPECT_TRUE(f2().Rckgngig1->isEnabled());
}

TEST_F(CanvasTest, PressPaintsTheCellOfTheLastMoveNotOfThePress) {
    store().activeItem = 2;
    move(centre(5, 5));
    press(Qt::LeftButton, centre(9, 9));
    release(Qt::LeftButton, centre(9, 9));
    EXPECT_EQ(cell(5, 5), 2);
    EXPECT_EQ(cell(9, 9), 0);
}

TEST_F(CanvasTest, RightButtonStrokePeelsOneLayerPerEvent) {
    cell(5, 5) = 304;
    cell(6, 5) = 404;
    cell(7, 5) = 2;
    move(centre(5, 5));
    press(Qt::RightButton, centre(5, 5));
    EXPECT_EQ(cell(5, 5), 4); // the donut goes first
    move(centre(5, 5) + QPoint(1, 1));
    EXPECT_EQ(cell(5, 5), 0); // then the ladder under it
    move(centre(6, 5));
    move(centre(7, 5));
    release(Qt::RightButton, centre(7, 5));
    EXPECT_EQ(cell(6, 5), 4);
    EXPECT_EQ(cell(7, 5), 0);
}

// Moves arrive ten cells apart, as from a quick hand; the stroke still covers every cell.
TEST_F(CanvasTest, AFastStrokeCoversEveryCellBetweenTwoMoves) {
    for (int c = 0; c < 30; ++c)
        cell(c, 7) = 304;
    store().activeItem = 400;
    stroke(Qt::LeftButton, {centre(3, 7), centre(13, 7), centre(23, 7)});
    for (int c = 0; c < 30; ++c)
        EXPECT_EQ(cell(c, 7), c < 3 || c > 23 ? 304 : 404) << c;

    // The right button over the same span takes one layer from each cell, the goal only.
    stroke(Qt::RightButton, {centre(3, 7), centre(13, 7), centre(23, 7)});
    for (int c = 0; c < 30; ++c)
        EXPECT_EQ(cell(c, 7), c < 3 || c > 23 ? 304 : 4) << c;

    // A second stroke does not join the end of the first: only its own cells change.
    stroke(Qt::RightButton, {centre(10, 2), centre(10, 4)});
    EXPECT_EQ(cell(10, 3), 0);
    EXPECT_EQ(cell(10, 7), 4);
    EXPECT_EQ(cell(16, 5), 0);
}

TEST_F(CanvasTest, AStrokeThatLeavesTheSurfaceResumesWhereTheLineComesBack) {
    store().activeItem = 2;
    // Out past the left edge (column -2) and back in diagonally to row 9.
    stroke(Qt::LeftButton, {centre(2, 5), QPoint(-40, 5 * 15 + 7), centre(2, 9)});
    std::vector<int32_t> expected(static_cast<std::size_t>(30 * 24), 0);
    for (auto [c, r] : {std::pair{2, 5}, {1, 5}, {0, 5}, {0, 7}, {1, 8}, {2, 9}})
        expected[static_cast<std::size_t>(c * 24 + r)] = 2;
    EXPECT_EQ(level(1), expected);
}

TEST_F(CanvasTest, ReleasingAnyButtonEndsTheStroke) {
    move(centre(1, 1));
    press(Qt::LeftButton, centre(1, 1));
    release(Qt::RightButton, centre(1, 1)); // the left button is still held
    move(centre(2, 1));
    release(Qt::LeftButton, centre(2, 1));
    EXPECT_EQ(cell(1, 1), 1);
    EXPECT_EQ(cell(2, 1), 0);
}

// A release that never reached the canvas (taken by a grab elsewhere, or off the screen):
// the next move comes without the button, ends the stroke as the release would have, and
// paints nothing; the stroke is one undo step as always.
TEST_F(CanvasTest, AMoveWithoutTheButtonEndsAStrokeWhoseReleaseWentElsewhere) {
    move(centre(1, 1));
    press(Qt::LeftButton, centre(1, 1));
    move(centre(2, 1));
    const QPoint at = centre(5, 1);
    QMouseEvent plainMove(QEvent::MouseMove, at, surface()->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface(), &plainMove);
    EXPECT_EQ(store().paintMode, kPaintModeStopped);
    move(centre(7, 1));
    EXPECT_EQ(cell(1, 1), 1);
    EXPECT_EQ(cell(2, 1), 1);
    EXPECT_EQ(cell(5, 1), 0);
    EXPECT_EQ(cell(7, 1), 0);
    f2().Rckgngig1->trigger();
    EXPECT_EQ(cell(1, 1), 0);
    EXPECT_EQ(cell(2, 1), 0);
    release(Qt::LeftButton, centre(7, 1)); // the test's own record of the button
    EXPECT_EQ(cell(7, 1), 0);
}

TEST_F(CanvasTest, LosingTheFocusEndsTheStroke) {
    move(centre(1, 1));
    press(Qt::LeftButton, centre(1, 1));
    QFocusEvent focus(QEvent::FocusOut);
    QApplication::sendEvent(surface(), &focus);
    EXPECT_EQ(store().paintMode, kPaintModeStopped);
    move(centre(3, 1));
    release(Qt::LeftButton, centre(3, 1));
    EXPECT_EQ(cell(1, 1), 1);
    EXPECT_EQ(cell(3, 1), 0);
}

TEST_F(CanvasTest, GainingTheFocusStopsPaintingButNotThePressThatBroughtIt) {
    // Without a button held, gaining the focus stops whatever stroke state was left.
    store().paintMode = kPaintModePaint;
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(surface(), &focusIn);
    EXPECT_EQ(store().paintMode, kPaintModeStopped);

    // A click into the inactive canvas window: the window system may deliver its focus after
    // the press, which must not end the stroke the press began.
    move(centre(1, 1));
    press(Qt::LeftButton, centre(1, 1));
    QFocusEvent activation(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(surface(), &activation);
    EXPECT_EQ(store().paintMode, kPaintModePaint);
    move(centre(3, 1));
    release(Qt::LeftButton, centre(3, 1));
    EXPECT_EQ(cell(3, 1), 1);
}

TEST_F(CanvasTest, MiddlePressOnlyTakesTheSnapshotAndEnablesUndo) {
    cell(4, 4) = 304;
    store().undoBuffer(0, 0) = 77; // a snapshot of something else
    const std::vector<int32_t> before = level(1);
    move(centre(4, 4));
    press(Qt::MiddleButton, centre(4, 4));
    move(centre(5, 4));
    release(Qt::MiddleButton, centre(5, 4));
    EXPECT_EQ(level(1), before);
    EXPECT_TRUE(f2().Rckgngig1->isEnabled());
    EXPECT_EQ(store().undoBuffer(0, 0), 0);
    EXPECT_EQ(store().undoBuffer(4, 4), 304);
}

TEST_F(CanvasTest, UndoRestoresTheLevelBeforeTheStrokeAndDisablesItself) {
    cell(2, 2) = 304;
    const std::vector<int32_t> before = level(1);
    stroke(Qt::LeftButton, {centre(1, 2), centre(2, 2), centre(3, 2)});
    ASSERT_NE(level(1), before);

    f2().Rckgngig1->trigger();
    EXPECT_EQ(level(1), before);
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());

    // No redo and no second undo: the disabled item does nothing.
    cell(9, 9) = 5;
    f2().Rckgngig1->trigger();
    EXPECT_EQ(cell(9, 9), 5);
}

TEST_F(CanvasTest, UndoAfterTwoStrokesTakesBackOnlyTheSecond) {
    stroke(Qt::LeftButton, {centre(1, 1), centre(2, 1)});
    const std::vector<int32_t> afterFirst = level(1);
    store().activeItem = 1000;
    stroke(Qt::LeftButton, {centre(1, 1), centre(1, 2)});
    EXPECT_EQ(cell(1, 1), 1001);

    f2().Rckgngig1->trigger();
    EXPECT_EQ(level(1), afterFirst);
}

TEST_F(CanvasTest, MovesOutsideTheSurfaceWhileHeldTruncateTowardZero) {
    move(centre(1, 2));
    press(Qt::LeftButton, centre(1, 2));
    move({-5, 2 * 15 + 7}); // less than one cell to the left: column 0
    EXPECT_EQ(store().cursorColumn, 0);
    move({-15, 3 * 15 + 7}); // one full cell out: column -1, nothing painted
    EXPECT_EQ(store().cursorColumn, -1);
    move({4 * 15 + 7, -15}); // above the top edge likewise
    EXPECT_EQ(store().cursorRow, -1);
    move({1000, 5 * 15 + 7}); // beyond the right edge: the last column
    EXPECT_EQ(store().cursorColumn, 29);
    release(Qt::LeftButton, {1000, 5 * 15 + 7});

    EXPECT_EQ(cell(1, 2), 1);
    EXPECT_EQ(cell(0, 2), 1);
    EXPECT_EQ(cell(0, 3), 0); // column -1 is not column 0
    EXPECT_EQ(cell(4, 0), 0); // nor row -1 row 0
    EXPECT_EQ(cell(3, 0), 1); // the line from (-1, 3) up to (4, -1) crossed the surface
    EXPECT_EQ(cell(29, 5), 1);
}

// The three layer switches of the editor window are read at every painted cell.
TEST_F(CanvasTest, LayerSwitchesOfTheEditorWindowRuleEveryCell) {
    struct Case {
        const char* what;
        bool back, front, keep;
        Qt::MouseButton button;
        int32_t item, before, after;
    } cases[] = {
        {"ladder over donut on weak platform", true, true, false, Qt::LeftButton, 4, 301, 4},
        {"same, keeping the foreground", true, true, true, Qt::LeftButton, 4, 301, 304},
        {"goal over donut on ladder", true, true, false, Qt::LeftButton, 400, 304, 404},
        {"background hidden: no background paint", false, true, false, Qt::LeftButton, 4, 301, 301},
        {"front hidden: no foreground paint", true, false, false, Qt::LeftButton, 400, 4, 4},
        {"front hidden: erase takes the background", true, false, false, Qt::RightButton, 0, 304,
         300},
        {"background hidden: no erase of a plain cell", false, true, false, Qt::RightButton, 0, 4,
         4},
    };
    for (const Case& c : cases) {
        f2().CheckBox3->setChecked(c.back);
        f2().CheckBox6->setChecked(c.front);
        f2().CheckBox4->setChecked(c.keep);
        store().activeItem = c.item;
        cell(3, 3) = c.before;
        move(centre(3, 3));
        press(c.button, centre(3, 3));
        release(c.button, centre(3, 3));
        EXPECT_EQ(cell(3, 3), c.after) << c.what;
    }
}

// Back, forward and the wheel are no painting buttons: the stroke before them stays the one
// that undo takes back.
TEST_F(CanvasTest, OtherButtonsAndTheWheelLeaveTheLastStrokeUndoable) {
    stroke(Qt::LeftButton, {centre(1, 1), centre(2, 1)});
    ASSERT_EQ(cell(1, 1), 1);
    for (Qt::MouseButton button : {Qt::BackButton, Qt::ForwardButton, Qt::ExtraButton3}) {
        move(centre(5, 5));
        press(button, centre(5, 5));
        EXPECT_EQ(store().paintMode, kPaintModeStopped) << button;
        move(centre(6, 5));
        release(button, centre(6, 5));
    }
    // A stroke in progress goes on over a back-button click.
    move(centre(7, 7));
    press(Qt::LeftButton, centre(7, 7));
    press(Qt::BackButton, centre(7, 7));
    release(Qt::BackButton, centre(7, 7));
    move(centre(8, 7));
    release(Qt::LeftButton, centre(8, 7));
    EXPECT_EQ(cell(8, 7), 1);

    const QPointF at = centre(4, 4);
    QWheelEvent wheel(at, surface()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface(), &wheel);
    EXPECT_EQ(cell(4, 4), 0);
    EXPECT_EQ(cell(5, 5), 0);
    EXPECT_EQ(cell(6, 5), 0);

    f2().Rckgngig1->trigger();
    EXPECT_EQ(cell(7, 7), 0);
    EXPECT_EQ(cell(8, 7), 0);
    EXPECT_EQ(cell(1, 1), 1); // the earlier stroke stays
}

TEST_F(EditorTest, AnyKeyInTheCanvasWindowLeavesTheManual) {
    f2().Memo1->show();
    f2().Panel1->hide();
    for (QMenu* menu : f2().topMenus())
        menu->menuAction()->setEnabled(false);

    QTest::keyClick(form1.get(), Qt::Key_A);
    EXPECT_FALSE(f2().Memo1->isVisibleTo(form2.get()));
    EXPECT_TRUE(f2().Panel1->isVisibleTo(form2.get()));
    for (QMenu* menu : f2().topMenus())
        EXPECT_TRUE(menu->menuAction()->isEnabled()) << menu->title().toStdString();

    // Without the manual a key changes nothing.
    f2().Datei1->menuAction()->setEnabled(false);
    QTest::keyClick(form1.get(), Qt::Key_A);
    EXPECT_FALSE(f2().Datei1->menuAction()->isEnabled());
}
