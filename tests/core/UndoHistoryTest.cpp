/*
 * Drives the undo history with edits on small levels and compares the cells and the undo and redo
 * flags with what is expected. An edit is normally enclosed by begin, which sees the store before
 * the change, and finish, which sees it afterwards. Session keeps that order and turns levels into
 * text and back. The Step makers pair one action with the state it must leave, and the first test
 * plays lists of such steps, each list on a new Session. The other tests call the history directly
 * to check separate levels, the byte limit, the size of steps and a changed grid.
 */
#include "editing/UndoHistory.h"
#include "EditingFixture.h"
#include "editing/Clipboard.h"
#include "editing/LevelEdits.h"
#include "editing/Painting.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace brakkel;
using brakkel::testing::smallStore;

namespace {

// A designer's session on three levels of 4 x 2 cells, with the history switched on. Levels
// are written as pictures, one digit per cell, rows top to bottom: "1100/0000".
struct Session {
    LevelStore store = smallStore(4, 2, 3);
    UndoHistory history;
    // The level that strokes, commands, undo and redo steps act on, counted from 1. Changing it
    // tells the history nothing; the history gets the level as an argument of each call.
    int level = 1;

    explicit Session(UndoHistory::Limits limits = {}) : history(limits) {}

    // From press to release: every listed cell painted with the item.
    void stroke(int32_t item, std::vector<std::pair<int, int>> cells) {
        // One begin and finish around the whole loop makes all listed cells a single step: after
        // painting {0, 0} and {1, 0}, one undo clears both.
        history.begin(store, level);
        store.activeItem = item;
        store.paintMode = kPaintModePaint;
        for (auto [c, r] : cells) {
            // PaintCell gets no coordinates, so the cursor in the store has to name the cell
            // before each call.
            store.cursorColumn = c;
            store.cursorRow = r;
            PaintCell(store, level, PaintOptions{});
        }
        store.paintMode = kPaintModeStopped;
        history.finish(store);
    }
    // A command on the current level, recorded as one step.
    void command(const std::function<void(LevelStore&, int)>& edit) {
        history.begin(store, level);
        edit(store, level);
        history.finish(store);
    }
    void paste(const std::string& picture) {
        // PasteLevelCells has no argument for the cells and finds them in the store's copy buffer,
        // which must be filled first. Zeros are pasted as well: 0330/0030 over 1000/0000 also
        // clears the 1.
        store.copyBuffer = cellsOf(picture);
        command(PasteLevelCells);
    }
    // The store takes new levels wholesale, and whoever loads clears the history.
    void loadLevelset(const std::string& everyLevel) {
        for (int l = 1; l <= store.maxLevels(); ++l)
            setLevel(l, everyLevel);
        // The new cells were written past the history, so older steps would put back cells of
        // levels that have been replaced. Clearing covers all levels, not just the current one.
        history.clear();
    }

    // Writes without begin and finish, so it leaves no step behind. That makes it fit for a
    // starting state, but not for an edit that a test wants to undo.
    void setLevel(int l, const std::string& picture) {
        const CellArray cells = cellsOf(picture);
        for (int c = 0; c < store.columnCount; ++c)
            for (int r = 0; r < store.rowCount; ++r)
                store.cell(l, c, r) = cells(c, r);
    }
    // Walks row by row because pictures are written that way, although cells are addressed column
    // first. One digit per cell works for items 0 to 9; item 12 would come out as '<'.
    std::string picture(int l) const {
        std::string text;
        for (int r = 0; r < store.rowCount; ++r) {
            if (r > 0)
                text += '/';
            for (int c = 0; c < store.columnCount; ++c)
                text += static_cast<char>('0' + store.cell(l, c, r));
        }
        return text;
    }
    // The picture must fit the grid, since column and row are counted from the text and used
    // unchecked. In 0330/0030 the slash resets the column, so the last 3 lands in column 2, row 1.
    CellArray cellsOf(const std::string& picture) const {
        CellArray cells(store.columnCount, store.rowCount);
        int c = 0, r = 0;
        for (char ch : picture) {
            if (ch == '/') {
                ++r;
                c = 0;
            } else {
                cells(c++, r) = ch - '0';
            }
        }
        return cells;
    }
};

// One action and what must hold after it. The picture and both flags concern the level that is
// current once run has returned, so a change of level is checked against the level it goes to.
struct Step {
    std::string what;
    std::function<void(Session&)> run;
    std::string shown; // the current level afterwards
    bool canUndo;
    bool canRedo;
};

// Item and cells are copied into the lambda because it runs long after this function has returned,
// when references to the parameters would dangle.
Step stroke(int32_t item, std::vector<std::pair<int, int>> cells, std::string shown, bool undo,
            bool redo) {
    return {"stroke " + std::to_string(item), [item, cells](Session& s) { s.stroke(item, cells); },
            std::move(shown), undo, redo};
}
// The result of the undo call is not looked at. With nothing left to undo, the step expects the
// same picture as before and canUndo false.
Step undo(std::string shown, bool canUndo, bool canRedo) {
    return {"undo", [](Session& s) { s.history.undo(s.store, s.level); }, std::move(shown), canUndo,
            canRedo};
}
Step redo(std::string shown, bool canUndo, bool canRedo) {
    return {"redo", [](Session& s) { s.history.redo(s.store, s.level); }, std::move(shown), canUndo,
            canRedo};
}
// Nothing is called on the history here, so the flags expected afterwards show that each level
// keeps its own steps.
Step go(int level, std::string shown, bool canUndo, bool canRedo) {
    return {"go to level " + std::to_string(level), [level](Session& s) { s.level = level; },
            std::move(shown), canUndo, canRedo};
}
Step paste(std::string copy, std::string shown, bool canUndo, bool canRedo) {
    return {"paste", [copy](Session& s) { s.paste(copy); }, std::move(shown), canUndo, canRedo};
}
Step command(std::string what, void (*edit)(LevelStore&, int), std::string shown, bool canUndo,
             bool canRedo) {
    return {std::move(what), [edit](Session& s) { s.command(edit); }, std::move(shown), canUndo,
            canRedo};
}

struct Sequence {
    const char* name;
    std::vector<Step> steps;
    // The first number caps the steps of one level, the second the bytes of all levels together.
    // With a cap of 2, three strokes leave two undos: 1230/0000 goes back to 1200/0000 and
    // 1000/0000, and no further.
    UndoHistory::Limits limits{};
};

} // namespace

TEST(UndoHistory, SequencesOfEditsUndoAndRedo) {
    // A stroke of 1 over a cell that already holds 1 must keep the redo steps, so begin cannot
    // drop them: whether anything changed is known only at finish.
    const Sequence sequences[] = {
        {"stroke, stroke, undo, undo, redo",
         {
             stroke(1, {{0, 0}, {1, 0}}, "1100/0000", true, false),
             stroke(2, {{1, 1}}, "1100/0200", true, false),
             undo("1100/0000", true, true),
             undo("0000/0000", false, true),
             redo("1100/0000", true, true),
             redo("1100/0200", true, false),
         }},
        {"stroke, paste, undo: the paste goes, the stroke stays",
         {
             stroke(1, {{0, 0}}, "1000/0000", true, false),
             paste("0330/0030", "0330/0030", true, false),
             undo("1000/0000", true, true),
             undo("0000/0000", false, true),
         }},
        {"stroke, switch level, switch back, undo",
         {
             stroke(1, {{3, 1}}, "0000/0001", true, false),
             go(2, "0000/0000", false, false),
             stroke(5, {{0, 0}}, "5000/0000", true, false),
             go(1, "0000/0001", true, false),
             undo("0000/0000", false, true),
             go(2, "5000/0000", true, false),
             undo("0000/0000", false, true),
         }},
        {"stroke, load levelset: every history is cleared",
         {
             stroke(1, {{0, 0}}, "1000/0000", true, false),
             go(2, "0000/0000", false, false),
             stroke(2, {{0, 0}}, "2000/0000", true, false),
             {"load levelset", [](Session& s) { s.loadLevelset("0700/0070"); }, "0700/0070", false,
              false},
             undo("0700/0070", false, false),
             go(1, "0700/0070", false, false),
             undo("0700/0070", false, false),
         }},
        {"undo past the oldest step changes nothing",
         {
             stroke(4, {{2, 0}}, "0040/0000", true, false),
             undo("0000/0000", false, true),
             undo("0000/0000", false, true),
             redo("0040/0000", true, false),
             redo("0040/0000", true, false),
         }},
        {"a new change after an undo drops the redo",
         {
             stroke(1, {{0, 0}}, "1000/0000", true, false),
             stroke(2, {{1, 0}}, "1200/0000", true, false),
             undo("1000/0000", true, true),
             stroke(3, {{3, 1}}, "1000/0003", true, false),
             redo("1000/0003", true, false),
             undo("1000/0000", true, true),
             undo("0000/0000", false, true),
         }},
        {"the cap per level drops the oldest steps",
         {
             stroke(1, {{0, 0}}, "1000/0000", true, false),
             stroke(2, {{1, 0}}, "1200/0000", true, false),
             stroke(3, {{2, 0}}, "1230/0000", true, false),
             undo("1200/0000", true, true),
             undo("1000/0000", false, true),
             undo("1000/0000", false, true),
         },
         {2, std::size_t{1} << 20}},
        {"a stroke that changes nothing is no step and keeps the redo",
         {
             stroke(1, {{0, 0}}, "1000/0000", true, false),
             stroke(2, {{0, 1}}, "1000/2000", true, false),
             undo("1000/0000", true, true),
             stroke(1, {{0, 0}}, "1000/0000", true, true),
             redo("1000/2000", true, false),
         }},
        {"whole-level edits and moves are steps like strokes",
         {
             stroke(1, {{0, 0}, {1, 1}}, "1000/0100", true, false),
             command("move right", MoveLevelRight, "0100/0010", true, false),
             command("erase level", EraseLevel, "0000/0000", true, false),
             undo("0100/0010", true, true),
             undo("1000/0100", true, true),
             redo("0100/0010", true, true),
             redo("0000/0000", true, false),
             undo("0100/0010", true, true),
         }},
        {"an operation still open when the level changes belongs to its own level",
         {
             {"press on level 1 and paint without release",
              [](Session& s) {
                  // No finish follows. Level 1 has no step while the operation is open, yet it
                  // must have one after the undo call on level 2, filed under the level given to
                  // begin and not under the level being undone.
                  s.history.begin(s.store, 1);
                  s.store.cell(1, 0, 0) = 6;
              },
              "6000/0000", false, false},
             go(2, "0000/0000", false, false),
             undo("0000/0000", false, false),
             go(1, "6000/0000", true, false),
             undo("0000/0000", false, true),
         }},
    };
    for (const Sequence& sequence : sequences) {
        // A new session for each sequence, so steps, cells and limits of one cannot leak into the
        // next.
        Session session(sequence.limits);
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            step.run(session);
            const std::string where =
                std::string(sequence.name) + ", step " + std::to_string(i + 1) + ": " + step.what;
            // These checks do not stop the sequence. Later steps build on earlier ones, so the
            // first failure reported is the one to look at.
            EXPECT_EQ(session.picture(session.level), step.shown) << where;
            EXPECT_EQ(session.history.canUndo(session.level), step.canUndo) << where;
            EXPECT_EQ(session.history.canRedo(session.level), step.canRedo) << where;
        }
    }
}

TEST(UndoHistory, UndoAndRedoTouchOnlyTheirOwnLevel) {
    Session s;
    // Levels 1 and 3 lie on either side of the edited one and hold different items, so a write
    // that strays to a neighbour shows.
    s.setLevel(1, "1111/1111");
    s.setLevel(3, "3333/3333");
    s.level = 2;
    s.store.activeItem = 5;
    s.command(FillLevel);
    ASSERT_EQ(s.picture(2), "5555/5555");
    s.history.undo(s.store, 2);
    EXPECT_EQ(s.picture(2), "0000/0000");
    s.history.redo(s.store, 2);
    EXPECT_EQ(s.picture(2), "5555/5555");
    EXPECT_EQ(s.picture(1), "1111/1111");
    EXPECT_EQ(s.picture(3), "3333/3333");
}

TEST(UndoHistory, TheTotalCapDropsTheOldestStepsOfAllLevelsFirst) {
    // Measure what one whole-level step costs, then allow two and a half of them.
    std::size_t wholeLevel = 0;
    {
        Session probe;
        probe.store.activeItem = 1;
        // Changes all eight cells from 0 to 1, just as the fills below do, so its cost holds for
        // each of them.
        probe.command(FillLevel);
        wholeLevel = probe.history.bytesUsed();
    }
    // A hundred steps per level is out of reach here, which leaves the byte limit as the one that
    // acts. Multiplying before dividing keeps the half: 101 bytes give 252, whereas 5 / 2 first
    // would give 202.
    Session s({100, wholeLevel * 5 / 2});
    s.store.activeItem = 1;
    // Three steps cost three units where two and a half are allowed, so one has to go. With one
    // step per level, canUndo tells which.
    for (int level : {1, 2, 3}) {
        s.level = level;
        s.command(FillLevel);
    }
    EXPECT_LE(s.history.bytesUsed(), wholeLevel * 5 / 2);
    EXPECT_FALSE(s.history.canUndo(1)); // the oldest went
    EXPECT_TRUE(s.history.canUndo(2));
    EXPECT_TRUE(s.history.canUndo(3));

    // Undone steps count too; they go only when no older step is left to drop but the new one.
    Session r({100, wholeLevel * 5 / 2});
    r.store.activeItem = 1;
    // Each level is left with one step to redo and none to undo, two units in all. The fill of
    // level 3 makes it three, so level 1's step goes as the older one and level 2's may stay.
    for (int level : {1, 2}) {
        r.level = level;
        r.command(FillLevel);
        r.history.undo(r.store, level);
    }
    r.level = 3;
    r.command(FillLevel);
    EXPECT_FALSE(r.history.canRedo(1));
    EXPECT_TRUE(r.history.canRedo(2));
    EXPECT_TRUE(r.history.canUndo(3));
    // Dropping a step gives up the redo but leaves the cells as the undo left them.
    EXPECT_EQ(r.picture(1), "0000/0000");

    // A single step beyond the cap cannot be kept at all.
    Session tiny({100, 16});
    // The eight int32_t cells alone take 32 bytes, twice the limit of 16.
    tiny.store.activeItem = 1;
    tiny.command(FillLevel);
    EXPECT_FALSE(tiny.history.canUndo(1));
    EXPECT_EQ(tiny.history.bytesUsed(), 0u);
}

TEST(UndoHistory, StepsHoldWhatChangedNotCopiesOfTheLevel) {
    LevelStore store = smallStore(100, 100, 3);
    UndoHistory history;
    const std::size_t level = 100 * 100 * sizeof(int32_t);

    history.begin(store, 2);
    // The cells are written straight into the store, so the history has to find the changes itself
    // by the time finish returns.
    store.cell(2, 40, 60) = 1;
    store.cell(2, 41, 60) = 1;
    history.finish(store);
    EXPECT_LT(history.bytesUsed(), 200u); // two cells, not a level

    history.begin(store, 2);
    store.activeItem = 3;
    FillLevel(store, 2);
    history.finish(store);
    // The bound covers both steps together: 40400 bytes, where old and new cells side by side
    // would take 80000.
    EXPECT_LT(history.bytesUsed(), level + 400u); // one level's old cells, not two levels

    // The first undo takes back the fill and the second the two single cells, so cell 40, 60 goes
    // from 3 to 1 to 0.
    history.undo(store, 2);
    history.undo(store, 2);
    EXPECT_EQ(store.cell(2, 40, 60), 0);
    EXPECT_EQ(store.cell(2, 99, 99), 0);
    history.redo(store, 2);
    history.redo(store, 2);
    // Redo has to bring back the 3s although the bound above leaves room for about one value per
    // cell.
    EXPECT_EQ(store.cell(2, 40, 60), 3);
    EXPECT_EQ(store.cell(2, 0, 0), 3);
}

TEST(UndoHistory, ANewGridLeavesNothingToUndo) {
    Session s;
    s.stroke(1, {{0, 0}});
    // The new width must be in the store before the arrays are resized, as the call is given just
    // the number of levels. Steps recorded on 4 x 2 cells do not fit the 5 x 2 grid.
    s.store.columnCount = 5;
    s.store.resizeLevelArrays(3);
    // Undo comes before the two queries because it is handed the store and can notice the new
    // grid; canUndo and bytesUsed are not.
    EXPECT_FALSE(s.history.undo(s.store, 1));
    EXPECT_FALSE(s.history.canUndo(1));
    EXPECT_EQ(s.history.bytesUsed(), 0u);

    // An operation open across the change is not recorded either.
    s.history.begin(s.store, 1);
    // Begin saw 5 x 2 cells and finish sees 5 x 3, so the two states cannot be compared cell by
    // cell. The cell written in between must not become a step.
    s.store.rowCount = 3;
    s.store.resizeLevelArrays(3);
    s.store.cell(1, 0, 0) = 1;
    s.history.finish(s.store);
    EXPECT_FALSE(s.history.canUndo(1));
}
