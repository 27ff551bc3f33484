#include "EditorFixture.h"

#include "canvas/FrameRenderer.h"
#include "canvas/ToolOverlay.h"
#include "editing/BlockText.h"
#include "editor/Controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <functional>

using namespace brakkel;

// The drawing tools driven through the real windows: menu items and keys choose them, mouse
// events on the surface draw, and the Edit menu works on the selection.
class DrawingToolsTest : public EditorTest {
protected:
    void SetUp() override {
        showBothWindows(*form1, *form2);
        focusControl(surface()); // keys go to the canvas window, as after a click into it
        QGuiApplication::clipboard()->clear();
        form1->changes.subscribe([this](int level) { reported.push_back(level); });
    }

    std::vector<int> reported;

    QWidget* surface() { return form1->DXDraw1; }
    void move(QPoint p) {
        if (held_ == Qt::NoButton)
            QCursor::setPos(0, 0); // so that a move without a button arrives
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
    // Press on one cell, drag to the other, release there.
    void drag(Qt::MouseButton button, std::pair<int, int> from, std::pair<int, int> to) {
        move(centre(from.first, from.second));
        press(button, centre(from.first, from.second));
        move(centre(to.first, to.second));
        release(button, centre(to.first, to.second));
    }
    void click(std::pair<int, int> at) { drag(Qt::LeftButton, at, at); }
    void choose(DrawingTool tool) { f2().toolItems[static_cast<std::size_t>(tool)]->trigger(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(surface(), key, modifiers);
    }

    int32_t& cell(int column, int row) { return store().cell(f2().CurrentLevel(), column, row); }
    // The cells of the current level that are not empty, as "column,row=value".
    std::vector<std::string> used() {
        std::vector<std::string> cells;
        for (int r = 0; r < store().rowCount; ++r)
            for (int c = 0; c < store().columnCount; ++c)
                if (cell(c, r) != 0)
                    cells.push_back(std::to_string(c) + "," + std::to_string(r) + "=" +
                                    std::to_string(cell(c, r)));
        return cells;
    }
    std::vector<std::string> usedAfterUndo() {
        f2().Rckgngig1->trigger();
        return used();
    }

private:
    Qt::MouseButtons held_;
};

TEST_F(DrawingToolsTest, ToolsSitInTheirSubmenuAndAreChosenByItemAndKey) {
    // At the end of the Edit menu after a separator, followed by the selection's items.
    const QList<QAction*> edit = f2().Bearbeiten1->actions();
    const auto at = edit.indexOf(f2().DrawingTool1->menuAction());
    ASSERT_GT(at, 0);
    EXPECT_TRUE(edit[at - 1]->isSeparator());
    EXPECT_EQ(f2().DrawingTool1->title(), "Drawing tool");
    QStringList following;
    for (auto i = at + 1; i < edit.size(); ++i)
        following << edit[i]->text() + "|" + edit[i]->shortcut().toString();
    EXPECT_EQ(following,
              (QStringList{"Copy selection|Ctrl+Shift+C", "Cut selection|Ctrl+Shift+X",
                           "Paste selection|Ctrl+Shift+V",
                           "Paste selection with empty cells|Ctrl+Alt+V", "Erase selection|",
                           "Deselect|Ctrl+Shift+A", "Flip horizontally|", "Flip vertically|"}));

    struct Case {
        DrawingTool tool;
        const char* caption;
        Qt::Key key;
    } cases[] = {
        {DrawingTool::Line, "Line", Qt::Key_2},
        {DrawingTool::Rectangle, "Rectangle", Qt::Key_3},
        {DrawingTool::FilledRectangle, "Filled rectangle", Qt::Key_4},
        {DrawingTool::FillArea, "Fill area", Qt::Key_5},
        {DrawingTool::Select, "Select", Qt::Key_6},
        {DrawingTool::Freehand, "Freehand", Qt::Key_1},
    };
    // Freehand at start, with its own cursor.
    EXPECT_TRUE(f2().toolItems[0]->isChecked());
    EXPECT_EQ(form1->tools.tool(), DrawingTool::Freehand);
    for (const Case& c : cases) {
        QAction* item = f2().toolItems[static_cast<std::size_t>(c.tool)];
        EXPECT_EQ(item->text(), c.caption);
        EXPECT_TRUE(item->isCheckable());
        EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | c.key)) << c.caption;

        // The item, then (from some other tool) its key in the canvas window.
        item->trigger();
        EXPECT_EQ(form1->tools.tool(), c.tool) << c.caption;
        const QImage picture = surface()->cursor().pixmap().toImage();
        EXPECT_EQ(picture, toolCursorPicture(c.tool).toImage()) << c.caption;
        f2().toolItems[c.tool == DrawingTool::Line ? 2 : 1]->trigger();
        key(c.key, Qt::ControlModifier);
        EXPECT_EQ(form1->tools.tool(), c.tool) << c.caption;
        EXPECT_TRUE(item->isChecked()) << c.caption;
    }
    // Every tool's cursor is its own picture.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_NE(toolCursorPicture(DrawingTool(a)).toImage(),
                      toolCursorPicture(DrawingTool(b)).toImage());
}

TEST_F(DrawingToolsTest, EachToolChangesItsCellsOnReleaseOnly) {
    struct Case {
        const char* what;
        DrawingTool tool;
        Qt::MouseButton button;
        std::pair<int, int> from, to;
        std::vector<std::string> after;
    } cases[] = {
        {"line",
         DrawingTool::Line,
         Qt::LeftButton,
         {1, 1},
         {4, 2},
         {"1,1=4", "2,1=4", "3,2=4", "4,2=4", "6,6=301"}},
        {"rectangle",
         DrawingTool::Rectangle,
         Qt::LeftButton,
         {7, 7},
         {5, 5},
         {"5,5=4", "6,5=4", "7,5=4", "5,6=4", "6,6=301", "7,6=4", "5,7=4", "6,7=4", "7,7=4"}},
        {"filled rectangle, over the donut",
         DrawingTool::FilledRectangle,
         Qt::LeftButton,
         {5, 6},
         {6, 7},
         {"5,6=4", "6,6=4", "5,7=4", "6,7=4"}},
        {"erasing rectangle peels one layer",
         DrawingTool::FilledRectangle,
         Qt::RightButton,
         {5, 5},
         {6, 6},
         {"6,6=1"}},
        {"erasing line", DrawingTool::Line, Qt::RightButton, {9, 6}, {3, 6}, {"6,6=1"}},
        {"fill of the one cell", DrawingTool::FillArea, Qt::LeftButton, {6, 6}, {6, 6}, {"6,6=4"}},
        {"fill of the empty cells",
         DrawingTool::FillArea,
         Qt::LeftButton,
         {0, 0},
         {0, 0},
         {"6,6=301"}},
    };
    for (const Case& c : cases) {
        // A donut on a platform in a level of empty cells; the ladder is the item.
        for (int r = 0; r < 24; ++r)
            for (int col = 0; col < 30; ++col)
                cell(col, r) = 0;
        cell(6, 6) = 301;
        store().activeItem = 4;
        choose(c.tool);
        reported.clear();

        move(centre(c.from.first, c.from.second));
        press(c.button, centre(c.from.first, c.from.second));
        move(centre(c.to.first, c.to.second));
        // The preview shows the change; the store waits for the release.
        EXPECT_FALSE(form1->tools.overlay().preview.empty()) << c.what;
        EXPECT_EQ(used(), std::vector<std::string>{"6,6=301"}) << c.what;
        release(c.button, centre(c.to.first, c.to.second));

        if (c.tool == DrawingTool::FillArea && c.from.first == 0) {
            // Every empty cell: 719 ladders around the donut.
            int ladders = 0;
            for (int r = 0; r < 24; ++r)
                for (int col = 0; col < 30; ++col)
                    ladders += cell(col, r) == 4;
            EXPECT_EQ(ladders, 719) << c.what;
        } else {
            EXPECT_EQ(used(), c.after) << c.what;
        }
        EXPECT_TRUE(form1->tools.overlay().preview.empty()) << c.what;
        EXPECT_EQ(reported, std::vector<int>{1}) << c.what;
        EXPECT_EQ(usedAfterUndo(), std::vector<std::string>{"6,6=301"}) << c.what;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DrawingToolsTest, EscapeOrTheOtherButtonCancelsADrag) {
    choose(DrawingTool::FilledRectangle);
    store().activeItem = 4;
    f2().Rckgngig1->setEnabled(false);

    move(centre(1, 1));
    press(Qt::LeftButton, centre(1, 1));
    move(centre(3, 3));
    key(Qt::Key_Escape);
    EXPECT_TRUE(form1->tools.overlay().preview.empty());
    release(Qt::LeftButton, centre(3, 3));
    // The right button while the left is held, and the left while the right is held.
    for (auto [first, second] :
         {std::pair{Qt::LeftButton, Qt::RightButton}, std::pair{Qt::RightButton, Qt::LeftButton}}) {
        cell(2, 2) = 304;
        move(centre(1, 1));
        press(first, centre(1, 1));
        move(centre(3, 3));
        press(second, centre(3, 3));
        release(second, centre(3, 3));
        move(centre(4, 4));
        release(first, centre(4, 4));
    }
    EXPECT_EQ(used(), std::vector<std::string>{"2,2=304"});
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    EXPECT_TRUE(reported.empty());
}

TEST_F(DrawingToolsTest, ADragMayLeaveTheSurfaceAndComeBack) {
    choose(DrawingTool::Line);
    store().activeItem = 2;
    move(centre(2, 3));
    press(Qt::LeftButton, centre(2, 3));
    move(QPoint(-100, -100));
    move(centre(0, 3));
    release(Qt::LeftButton, centre(0, 3));
    EXPECT_EQ(used(), (std::vector<std::string>{"0,3=2", "1,3=2", "2,3=2"}));

    // Released off the surface, the line is cut at the grid's edge.
    move(centre(2, 5));
    press(Qt::LeftButton, centre(2, 5));
    move(QPoint(-46, 5 * 15 + 7)); // column -3
    release(Qt::LeftButton, QPoint(-46, 5 * 15 + 7));
    EXPECT_EQ(used(),
              (std::vector<std::string>{"0,3=2", "1,3=2", "2,3=2", "0,5=2", "1,5=2", "2,5=2"}));
}

TEST_F(DrawingToolsTest, EveryOperationIsOneStepOfTheHistory) {
    f2().undohistory1->trigger();
    ASSERT_TRUE(f2().UndoHistoryOn());
    store().activeItem = 4;
    choose(DrawingTool::Line);
    drag(Qt::LeftButton, {0, 0}, {3, 0});
    choose(DrawingTool::FilledRectangle);
    drag(Qt::LeftButton, {0, 2}, {1, 3});
    choose(DrawingTool::Select);
    drag(Qt::LeftButton, {0, 2}, {1, 2});
    f2().FlipVertically1->trigger();      // a flip that changes nothing is no step
    f2().EraseSelection1->trigger();      // a clear is
    drag(Qt::LeftButton, {0, 0}, {1, 1}); // a new selection, then a move of it
    drag(Qt::LeftButton, {1, 1}, {5, 5});
    EXPECT_EQ(used(),
              (std::vector<std::string>{"2,0=4", "3,0=4", "0,3=4", "1,3=4", "4,4=4", "5,4=4"}));
    EXPECT_EQ(reported, (std::vector<int>{1, 1, 1, 1}));
    const std::vector<std::vector<std::string>> steps = {
        {"0,0=4", "1,0=4", "2,0=4", "3,0=4", "0,3=4", "1,3=4"},
        {"0,0=4", "1,0=4", "2,0=4", "3,0=4", "0,2=4", "1,2=4", "0,3=4", "1,3=4"},
        {"0,0=4", "1,0=4", "2,0=4", "3,0=4"},
        {},
    };
    for (const auto& step : steps)
        EXPECT_EQ(usedAfterUndo(), step);
    EXPECT_FALSE(f2().Rckgngig1->isEnabled());
    f2().Redo1->trigger();
    EXPECT_EQ(used(), steps[2]);
}

TEST_F(DrawingToolsTest, SelectionCopiesCutsClearsFlipsAndMoves) {
    for (QAction* item : {f2().CopySelection1, f2().CutSelection1, f2().EraseSelection1,
                          f2().FlipHorizontally1, f2().FlipVertically1, f2().PasteSelection1})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    cell(1, 1) = 1;
    cell(2, 1) = 2;
    cell(3, 1) = 304;
    cell(1, 2) = 5;
    choose(DrawingTool::Select);
    drag(Qt::LeftButton, {3, 2}, {1, 1}); // spanned from any corner
    ASSERT_TRUE(form1->tools.selection(form1->toolContext()));
    EXPECT_EQ(*form1->tools.selection(form1->toolContext()), (CellRect{1, 1, 3, 2}));
    EXPECT_EQ(form1->tools.overlay().selection, (CellRect{1, 1, 3, 2}));
    for (QAction* item : {f2().CopySelection1, f2().CutSelection1, f2().EraseSelection1,
                          f2().FlipHorizontally1, f2().FlipVertically1})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();

    // Copy: the block goes to the clipboard as text, and pasting becomes possible.
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Brakkel cell block 1\n3 2\n1 2 304\n5 0 0\n");
    EXPECT_TRUE(f2().PasteSelection1->isEnabled());
    EXPECT_TRUE(reported.empty());

    f2().FlipHorizontally1->trigger();
    EXPECT_EQ(used(), (std::vector<std::string>{"1,1=304", "2,1=2", "3,1=1", "3,2=5"}));
    f2().FlipVertically1->trigger();
    EXPECT_EQ(used(), (std::vector<std::string>{"3,1=5", "1,2=304", "2,2=2", "3,2=1"}));

    // A drag inside the selection moves its cells; the selection goes with them.
    drag(Qt::LeftButton, {2, 2}, {3, 4});
    EXPECT_EQ(used(), (std::vector<std::string>{"4,3=5", "2,4=304", "3,4=2", "4,4=1"}));
    EXPECT_EQ(form1->tools.overlay().selection, (CellRect{2, 3, 3, 2}));

    key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(used().empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Brakkel cell block 1\n3 2\n0 0 5\n304 2 1\n");
    EXPECT_EQ(usedAfterUndo(), (std::vector<std::string>{"4,3=5", "2,4=304", "3,4=2", "4,4=1"}));
    f2().EraseSelection1->trigger();
    EXPECT_TRUE(used().empty());
    EXPECT_EQ(reported.size(), 6u); // two flips, the move, the cut, its undo and the clear

    // Escape drops the selection.
    key(Qt::Key_Escape);
    EXPECT_FALSE(form1->tools.selection(form1->toolContext()));
    EXPECT_FALSE(form1->tools.overlay().selection);
    EXPECT_FALSE(f2().CopySelection1->isEnabled());
    EXPECT_FALSE(f2().FlipVertically1->isEnabled());

    // A level switch drops it too, also on the way back.
    drag(Qt::LeftButton, {0, 0}, {1, 1});
    f2().UpDown6->click(UpDown::Button::Next);
    EXPECT_FALSE(f2().CopySelection1->isEnabled());
    f2().UpDown6->click(UpDown::Button::Prev);
    EXPECT_FALSE(form1->tools.selection(form1->toolContext()));
    EXPECT_FALSE(f2().CopySelection1->isEnabled());
    EXPECT_TRUE(dialogs.shown.empty());
}

// Undoing a move of the selection takes the dashed outline back with the cells, with the
// one-step undo and with the history (where redo takes it forward again).
TEST_F(DrawingToolsTest, UndoingAMoveTakesTheSelectionBackWithItsCells) {
    for (const bool history : {false, true}) {
        if (f2().undohistory1->isChecked() != history)
            f2().undohistory1->trigger();
        const char* what = history ? "history" : "one step";
        cell(1, 1) = 1;
        choose(DrawingTool::Select);
        drag(Qt::LeftButton, {1, 1}, {2, 2});
        drag(Qt::LeftButton, {1, 1}, {4, 3});
        ASSERT_EQ(form1->tools.overlay().selection, (CellRect{4, 3, 2, 2})) << what;
        EXPECT_EQ(usedAfterUndo(), (std::vector<std::string>{"1,1=1"})) << what;
        EXPECT_EQ(form1->tools.overlay().selection, (CellRect{1, 1, 2, 2})) << what;
        if (history) {
            f2().Redo1->trigger();
            EXPECT_EQ(used(), (std::vector<std::string>{"4,3=1"})) << what;
            EXPECT_EQ(form1->tools.overlay().selection, (CellRect{4, 3, 2, 2})) << what;
            f2().Rckgngig1->trigger();
        }
        key(Qt::Key_Escape);
        cell(1, 1) = 0;
    }
}

// A new column or row count empties every level; a selection made on the old grid goes
// with its cells, and does not come back with the old grid.
TEST_F(DrawingToolsTest, AGridChangeDropsTheSelection) {
    form1->DrawFrame();
    const QImage plain = form1->DXDraw1->presented();
    choose(DrawingTool::Select);
    struct Case {
        const char* what;
        UpDown* control;
    };
    for (const Case& c : {Case{"columns", f2().UpDown3}, Case{"rows", f2().UpDown4}}) {
        drag(Qt::LeftButton, {1, 1}, {3, 2});
        form1->DrawFrame();
        ASSERT_TRUE(form1->tools.overlay().selection) << c.what;
        ASSERT_TRUE(f2().CopySelection1->isEnabled()) << c.what;

        c.control->click(UpDown::Button::Next);
        form1->DrawFrame();
        EXPECT_FALSE(form1->tools.selection(form1->toolContext())) << c.what;
        EXPECT_FALSE(form1->tools.overlay().selection) << c.what;
        EXPECT_FALSE(f2().CopySelection1->isEnabled()) << c.what;

        c.control->click(UpDown::Button::Prev); // the old grid again
        form1->DrawFrame();
        EXPECT_FALSE(form1->tools.selection(form1->toolContext())) << c.what;
        EXPECT_FALSE(form1->tools.overlay().selection) << c.what;
        EXPECT_FALSE(f2().CopySelection1->isEnabled()) << c.what;
        EXPECT_EQ(form1->DXDraw1->presented(), plain) << c.what;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DrawingToolsTest, PasteFollowsTheMouseAndPutsTheBlockDownAgainAndAgain) {
    QGuiApplication::clipboard()->setText("Brakkel cell block 1\n2 2\n1 2\n0 304\n");
    EXPECT_TRUE(f2().PasteSelection1->isEnabled());
    // Pasting works with any tool; here freehand is chosen.
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(form1->tools.pasting());
    EXPECT_TRUE(f2().FlipHorizontally1->isEnabled());
    move(centre(28, 22));
    EXPECT_EQ(form1->tools.overlay().block, (CellRect{28, 22, 2, 2}));
    EXPECT_EQ(form1->tools.overlay().preview.size(), 3u); // the empty cell changes nothing
    EXPECT_TRUE(used().empty());

    click({29, 22}); // at the grid's edge: only the top-left cell lands
    f2().FlipHorizontally1->trigger();
    click({0, 0});
    EXPECT_EQ(used(), (std::vector<std::string>{"0,0=2", "1,0=1", "0,1=304", "29,22=1"}));
    EXPECT_EQ(reported, (std::vector<int>{1, 1}));

    // In another level as well; the right button or Escape ends the paste.
    f2().UpDown6->click(UpDown::Button::Next);
    EXPECT_TRUE(form1->tools.pasting());
    click({5, 5});
    EXPECT_EQ(used(), (std::vector<std::string>{"5,5=2", "6,5=1", "5,6=304"}));
    // Escape in the editor window ends it as well as one in the canvas window.
    focusControl(f2().Edit26);
    QTest::keyClick(f2().Edit26, Qt::Key_Escape);
    EXPECT_FALSE(form1->tools.pasting());
    EXPECT_FALSE(f2().FlipHorizontally1->isEnabled());
    click({10, 10}); // freehand again
    EXPECT_EQ(cell(10, 10), store().activeItem);
}

TEST_F(DrawingToolsTest, ClipboardTextThatIsNoBlockChangesNothingAndSaysWhy) {
    cell(0, 0) = 4;
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"hello", "The clipboard holds no block of cells."},
        {"Brakkel cell block 1\n2 1\n1 x\n",
         "Line 3 of the block of cells on the clipboard must hold 2 whole numbers."},
    };
    for (const Case& c : cases) {
        dialogs.shown.clear();
        QGuiApplication::clipboard()->setText(c.text);
        f2().PasteSelection1->trigger();
        EXPECT_FALSE(form1->tools.pasting()) << c.text;
        EXPECT_EQ(dialogs.errors(), QStringList{c.message}) << c.text;
    }
    EXPECT_EQ(used(), std::vector<std::string>{"0,0=4"});
    EXPECT_TRUE(reported.empty());
}

// A block a final levelset could not hold is refused naming its first such cell, and a text
// longer than any block by its size, before it is read: nothing is pasted.
TEST_F(DrawingToolsTest, ClipboardBlockBeyondAFinalLevelsetOrTooLongIsRefused) {
    cell(0, 0) = 4;
    // 609 cells of the largest 32-bit value, as a hostile clipboard held them.
    QString huge = "Brakkel cell block 1\n29 21\n";
    for (int row = 0; row < 21; ++row)
        huge += QStringList(29, "2147483647").join(' ') + "\n";
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {huge, "Line 3, column 1 of the block of cells on the clipboard holds 2147483647, which "
               "no final levelset can hold: its cells go from 0 to 65535."},
        {"Brakkel cell block 1\n2 2\n1 2\n0 70000\n",
         "Line 4, column 2 of the block of cells on the clipboard holds 70000, which no final "
         "levelset can hold: its cells go from 0 to 65535."},
        {QString(10 * 1024 * 1024, '\n'),
         "The clipboard holds 10485760 bytes; a block of cells takes at most 60131."},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        QGuiApplication::clipboard()->setText(c.text);
        f2().PasteSelection1->trigger();
        EXPECT_FALSE(form1->tools.pasting());
        EXPECT_EQ(dialogs.errors(), QStringList{c.message});
    }
    EXPECT_EQ(used(), std::vector<std::string>{"0,0=4"});
    EXPECT_TRUE(reported.empty());
}

TEST_F(DrawingToolsTest, TheManualBlocksEveryNewItem) {
    choose(DrawingTool::Select);
    drag(Qt::LeftButton, {0, 0}, {1, 1});
    QGuiApplication::clipboard()->setText("Brakkel cell block 1\n1 1\n7\n");
    cell(0, 0) = 4;
    for (auto [keyCode, modifiers] :
         {std::pair{Qt::Key_2, Qt::KeyboardModifiers(Qt::ControlModifier)},
          {Qt::Key_1, Qt::KeyboardModifiers(Qt::ControlModifier)},
          {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier},
          {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier},
          {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier}}) {
        for (QWidget* target : {surface(), static_cast<QWidget*>(f2().Memo1)}) {
            f2().howtouse1->trigger();
            target->window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(target->window()));
            target->setFocus();
            // The modifiers were held before: only the last key arrives, and it only leaves
            // the manual.
            QTest::simulateEvent(target, true, keyCode, modifiers, QString(), false);
            QTest::simulateEvent(target, false, keyCode, modifiers, QString(), false);
            EXPECT_TRUE(f2().Memo1->isHidden());
            EXPECT_EQ(form1->tools.tool(), DrawingTool::Select) << keyCode;
            EXPECT_FALSE(form1->tools.pasting()) << keyCode;
            EXPECT_EQ(cell(0, 0), 4) << keyCode;
        }
    }
    // The Edit menu with the submenu goes dark with the others.
    f2().howtouse1->trigger();
    EXPECT_FALSE(f2().Bearbeiten1->menuAction()->isEnabled());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Brakkel cell block 1\n1 1\n7\n");
}

TEST_F(DrawingToolsTest, TheFrameShowsThePreviewAndTheSelection) {
    store().activeItem = 4;
    choose(DrawingTool::FilledRectangle);
    form1->DrawFrame();
    const QImage before = form1->DXDraw1->presented();
    move(centre(2, 2));
    press(Qt::LeftButton, centre(2, 2));
    move(centre(3, 3));
    form1->DrawFrame();
    const QImage during = form1->DXDraw1->presented();
    // Inside the dragged rectangle the picture changed, outside it did not.
    EXPECT_NE(during.copy(2 * 15, 2 * 15, 30, 30), before.copy(2 * 15, 2 * 15, 30, 30));
    EXPECT_EQ(during.copy(5 * 15, 5 * 15, 60, 60), before.copy(5 * 15, 5 * 15, 60, 60));
    key(Qt::Key_Escape);
    release(Qt::LeftButton, centre(3, 3));
    form1->DrawFrame();
    EXPECT_EQ(form1->DXDraw1->presented(), before);

    choose(DrawingTool::Select);
    drag(Qt::LeftButton, {2, 2}, {3, 3});
    form1->DrawFrame();
    const QImage selected = form1->DXDraw1->presented();
    EXPECT_NE(selected.copy(2 * 15, 2 * 15, 30, 1), before.copy(2 * 15, 2 * 15, 30, 1));
    EXPECT_EQ(selected.copy(5 * 15, 5 * 15, 60, 60), before.copy(5 * 15, 5 * 15, 60, 60));
}

// A fill under the mouse is a flood fill over the level: the mouse handler works the preview
// out once for each cell the drag reaches, and the frames show that one. Only a change of
// what the preview is worked out from (the cells, the item) makes a frame work it out again.
TEST_F(DrawingToolsTest, APreviewIsWorkedOutOncePerChange) {
    store().activeItem = 4;
    choose(DrawingTool::FilledRectangle);
    drag(Qt::LeftButton, {0, 0}, {4, 4}); // something for the undo below to take back
    choose(DrawingTool::FillArea);
    move(centre(10, 10));
    form1->DrawFrame();

    struct Step {
        const char* what;
        std::function<void()> act;
        uint64_t computations; // of the preview, in the step and two frames after it
        std::size_t previewed; // cells in the preview after the frames
    };
    const int cells = 30 * 24;
    const std::vector<Step> steps = {
        {"press", [&] { press(Qt::LeftButton, centre(10, 10)); }, 1, cells - 25},
        {"move to another cell", [&] { move(centre(11, 10)); }, 1, cells - 25},
        {"move within the cell", [&] { move(centre(11, 10) + QPoint(3, 2)); }, 0, cells - 25},
        {"frames alone", [] {}, 0, cells - 25},
        {"undo under the drag", [&] { f2().Rckgngig1->trigger(); }, 1, cells},
        {"another item", [&] { store().activeItem = 5; }, 1, cells},
        {"move to a third cell", [&] { move(centre(12, 10)); }, 1, cells},
    };
    for (const Step& step : steps) {
        const uint64_t before = form1->tools.overlayComputations();
        step.act();
        form1->DrawFrame();
        form1->DrawFrame();
        EXPECT_EQ(form1->tools.overlayComputations() - before, step.computations) << step.what;
        EXPECT_EQ(form1->tools.overlay().preview.size(), step.previewed) << step.what;
    }
    EXPECT_EQ(form1->tools.overlay().preview.front().value, 5);
    release(Qt::LeftButton, centre(12, 10));
    EXPECT_EQ(cell(29, 23), 5);
    EXPECT_EQ(cell(0, 0), 5); // the rectangle was taken back before the fill
}

// Frames come only when something changes: a preview that appears, moves or goes is such a
// change, though the store stays as it is.
TEST_F(DrawingToolsTest, APreviewChangeBringsAFrameByItself) {
    form1->activateWindow();
    if (!QTest::qWaitFor(
            [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 2000))
        GTEST_SKIP() << "this platform never makes the application active";
    DXDraw& canvas = *form1->DXDraw1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.presentCount() >= 1; }, 2000));
    store().activeItem = 4;
    choose(DrawingTool::FilledRectangle);
    QTest::qWait(200); // whatever start-up still asked for

    auto framesAfter = [&](const std::function<void()>& step) {
        const int before = canvas.presentCount();
        step();
        (void)QTest::qWaitFor([&] { return canvas.presentCount() > before; },
                              2000); // counted below
        return canvas.presentCount() - before;
    };
    move(centre(2, 2));
    EXPECT_GT(framesAfter([&] { press(Qt::LeftButton, centre(2, 2)); }), 0);
    EXPECT_GT(framesAfter([&] { move(centre(4, 4)); }), 0);
    const QImage during = canvas.presented();
    EXPECT_GT(framesAfter([&] { key(Qt::Key_Escape); }), 0);
    EXPECT_NE(canvas.presented(), during);
    release(Qt::LeftButton, centre(4, 4));
    EXPECT_EQ(canvas.presented().convertToFormat(QImage::Format_RGB32),
              renderLevel(store(), PictureOptions{}, form1->art));
    EXPECT_TRUE(used().empty());
}

// "Paste selection" puts down the block's items only, as the brush would paint each; "Paste
// selection with empty cells" the block whole. "Deselect" drops the outline and nothing else.
TEST_F(DrawingToolsTest, PasteKeepsWhatLiesUnderTheEmptyCellsUnlessPastedWhole) {
    // A background, an empty cell, a foreground and a cell with both.
    QGuiApplication::clipboard()->setText("Brakkel cell block 1\n2 2\n1 0\n300 401\n");
    const auto lay = [&] {
        cell(5, 5) = 304;
        cell(6, 5) = 400;
        cell(5, 6) = 4;
        cell(6, 6) = 2;
    };
    lay();
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(form1->tools.pasting());
    click({5, 5});
    EXPECT_EQ(used(), (std::vector<std::string>{"5,5=301", "6,5=400", "5,6=304", "6,6=401"}));
    key(Qt::Key_Escape);

    lay();
    EXPECT_TRUE(f2().PasteWithEmptyCells1->isEnabled());
    key(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(form1->tools.pasting());
    click({5, 5});
    EXPECT_EQ(used(), (std::vector<std::string>{"5,5=1", "5,6=300", "6,6=401"}));
    key(Qt::Key_Escape);

    choose(DrawingTool::Select);
    drag(Qt::LeftButton, {5, 5}, {6, 6});
    ASSERT_TRUE(f2().Deselect1->isEnabled());
    key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(form1->tools.selection(form1->toolContext()));
    EXPECT_FALSE(f2().Deselect1->isEnabled());
    EXPECT_FALSE(f2().EraseSelection1->isEnabled());
    EXPECT_EQ(used(), (std::vector<std::string>{"5,5=1", "5,6=300", "6,6=401"}));
}
