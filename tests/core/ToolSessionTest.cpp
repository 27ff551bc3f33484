#include "editing/ToolSession.h"
#include "EditingFixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace brakkel;
using brakkel::testing::smallStore;

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;

// A level of 6 x 5 cells, empty but for a platform row at the bottom.
struct Canvas {
    LevelStore store = smallStore(6, 5, 2);
    Canvas() {
        for (int c = 0; c < 6; ++c)
            store.cell(1, c, 4) = 2;
        store.activeItem = 3;
    }
    ToolContext context() const { return {store, 1, PaintOptions{}, 0}; }
};

std::set<std::pair<int, int>> cellsOf(const std::vector<CellChange>& changes) {
    std::set<std::pair<int, int>> cells;
    for (const CellChange& change : changes)
        cells.insert({change.cell.column, change.cell.row});
    return cells;
}

std::set<std::pair<int, int>> cellsOf(const std::vector<Cell>& list, int columns, int rows) {
    std::set<std::pair<int, int>> cells;
    for (const Cell& cell : list)
        if (cell.column >= 0 && cell.row >= 0 && cell.column < columns && cell.row < rows)
            cells.insert({cell.column, cell.row});
    return cells;
}

} // namespace

// Every row of the tool table, driven through press, move, release and cancel: what it
// previews, what it hands back to be written, and when it asks for autoscroll.
TEST(ToolSession, EveryToolsGestureFromPressToRelease) {
    for (const ToolRow& row : drawingTools()) {
        const std::string what = row.caption;
        Canvas canvas;
        ToolSession session;
        session.setTool(row.tool);
        EXPECT_EQ(session.takesMouse(), row.gesture != Gesture::Stroke) << what;
        EXPECT_FALSE(session.wantsAutoscroll()) << what;

        const Cell press{1, 1}, to{3, 2};
        session.move(canvas.context(), press);
        const auto pressed = session.press(canvas.context(), kLeft, press);
        EXPECT_FALSE(pressed) << what;
        if (row.gesture == Gesture::Stroke)
            session.strokePressed(); // the canvas writes a stroke's cells itself
        EXPECT_TRUE(session.wantsAutoscroll()) << what;
        session.move(canvas.context(), to);

        const auto expected = row.cells ? cellsOf(row.cells(canvas.store, 1, press, to), 6, 5)
                                        : std::set<std::pair<int, int>>{};
        switch (row.gesture) {
        case Gesture::Shape:
            EXPECT_EQ(cellsOf(session.overlay().preview), expected) << what;
            break;
        case Gesture::Span:
            EXPECT_TRUE(session.overlay().preview.empty()) << what;
            EXPECT_EQ(session.overlay().selection, (CellRect{1, 1, 3, 2})) << what;
            break;
        case Gesture::Stroke:
            EXPECT_TRUE(session.overlay().empty()) << what;
            break;
        }

        const auto released = session.release(canvas.context(), kLeft);
        if (row.gesture == Gesture::Stroke)
            session.strokeReleased();
        EXPECT_FALSE(session.wantsAutoscroll()) << what;
        if (row.gesture == Gesture::Shape) {
            ASSERT_TRUE(released) << what;
            EXPECT_EQ(cellsOf(*released), expected) << what;
            for (const CellChange& change : *released)
                EXPECT_EQ(change.value, 3) << what;
        } else {
            EXPECT_FALSE(released) << what;
        }
        if (row.gesture == Gesture::Span) {
            EXPECT_EQ(session.selection(canvas.context()), (CellRect{1, 1, 3, 2})) << what;
        }

        // Escape half-way: nothing previewed, nothing written, no autoscroll.
        if (row.gesture != Gesture::Stroke) {
            session.dropSelection();
            session.press(canvas.context(), kLeft, press);
            session.move(canvas.context(), to);
            EXPECT_TRUE(session.cancel()) << what;
            session.update(canvas.context());
            EXPECT_TRUE(session.overlay().preview.empty()) << what;
            EXPECT_FALSE(session.wantsAutoscroll()) << what;
            EXPECT_FALSE(session.release(canvas.context(), kLeft)) << what;
        }
    }
}

// The right button erases with the shapes; the other button cancels a drag; losing the
// mouse ends a drag and a stroke.
TEST(ToolSession, ErasingOtherButtonsAndALostMouse) {
    Canvas canvas;
    ToolSession session;
    session.setTool(DrawingTool::Line);
    session.press(canvas.context(), kRight, {0, 4});
    session.move(canvas.context(), {2, 4});
    const auto erased = session.release(canvas.context(), kRight);
    ASSERT_TRUE(erased);
    EXPECT_EQ(erased->size(), 3u);
    for (const CellChange& change : *erased)
        EXPECT_EQ(change.value, 0);

    session.press(canvas.context(), kLeft, {0, 0});
    session.press(canvas.context(), kRight, {0, 0});
    EXPECT_FALSE(session.dragging());
    EXPECT_FALSE(session.release(canvas.context(), kLeft));

    session.press(canvas.context(), kLeft, {0, 0});
    session.cancelDrag();
    EXPECT_FALSE(session.wantsAutoscroll());
    session.setTool(DrawingTool::Freehand);
    session.strokePressed();
    EXPECT_TRUE(session.wantsAutoscroll());
    session.cancelDrag();
    EXPECT_FALSE(session.wantsAutoscroll());
}

// A row per tool, in the menu's order, each with its own caption, name and Ctrl shortcut.
TEST(ToolSession, TheToolTableHasOneRowPerTool) {
    std::set<std::string> captions, names, shortcuts;
    std::size_t index = 0;
    for (const ToolRow& row : drawingTools()) {
        EXPECT_EQ(static_cast<std::size_t>(row.tool), index++);
        EXPECT_EQ(&toolRow(row.tool), &row);
        EXPECT_EQ(row.gesture == Gesture::Shape, row.cells != nullptr) << row.caption;
        EXPECT_TRUE(captions.insert(row.caption).second);
        EXPECT_TRUE(names.insert(row.objectName).second);
        EXPECT_TRUE(shortcuts.insert(row.shortcut).second);
        EXPECT_EQ(std::string(row.shortcut).rfind("Ctrl+", 0), 0u) << row.caption;
    }
    EXPECT_GE(index, 6u);
}

// Nothing inside the margin; from the margin on, the step grows with the distance toward and
// past the edge, up to eight margins.
TEST(ToolSession, AutoscrollGrowsWithTheDistancePastTheEdge) {
    struct Case {
        int pos;
        int step;
    };
    const int size = 400, margin = 20;
    const Case cases[] = {
        {200, 0},     {20, 0},  {379, 0},  {19, -1},  {0, -20},    {-30, -50},
        {-500, -160}, {380, 1}, {399, 20}, {429, 50}, {2000, 160},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autoscrollStep(c.pos, size, margin), c.step) << c.pos;
    int last = 0;
    for (int pos = 380; pos < 600; pos += 10) {
        const int step = autoscrollStep(pos, size, margin);
        EXPECT_GE(step, last) << pos;
        last = step;
    }
}

// Undo and redo of the selection's last move take its outline with the cells; once another
// step came between, the selection stays where it is.
TEST(ToolSession, AnUndoneMoveTakesTheSelectionBackWithItsCells) {
    Canvas canvas;
    ToolSession session;
    session.setTool(DrawingTool::Select);
    session.press(canvas.context(), kLeft, {0, 0});
    session.move(canvas.context(), {1, 1});
    session.release(canvas.context(), kLeft);
    session.press(canvas.context(), kLeft, {0, 0});
    session.move(canvas.context(), {2, 1});
    ASSERT_TRUE(session.release(canvas.context(), kLeft));
    const CellRect from{0, 0, 2, 2}, to{2, 1, 2, 2};
    EXPECT_EQ(session.selection(canvas.context()), to);
    session.operationApplied(5);

    session.followUndo(canvas.context(), 5, 6);
    EXPECT_EQ(session.selection(canvas.context()), from);
    session.update(canvas.context());
    EXPECT_EQ(session.overlay().selection, from);
    session.followUndo(canvas.context(), 6, 7);
    EXPECT_EQ(session.selection(canvas.context()), to);
    session.followUndo(canvas.context(), 9, 10); // something else was undone
    EXPECT_EQ(session.selection(canvas.context()), to);
    session.followUndo(canvas.context(), 10, 11);
    EXPECT_EQ(session.selection(canvas.context()), to);
}
