#pragma once

#include "editing/DrawingTools.h"
#include "editing/ToolTable.h"
#include "store/LevelStore.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brakkel {

// What the tools read of the editor at every event: the level shown and the layer switches.
struct ToolContext {
    const LevelStore& store;
    int level = 1;
    PaintOptions options;
    // The count of changes reported so far (LevelsetChanges::counter). Cells change only with
    // a report, so while it stays the same the preview worked out from them stays right.
    uint64_t changeCount = 0;
};

// What the canvas draws over the frame: the cells an operation will change, with their new
// values, and the frames of the selection or of the block being pasted.
struct ToolOverlay {
    std::vector<CellChange> preview;
    std::optional<CellRect> selection; // dashed
    std::optional<CellRect> block;     // the block being pasted
    bool empty() const { return preview.empty() && !selection && !block; }
    bool operator==(const ToolOverlay&) const = default;
};

// The mouse gestures of the tools of the table (ToolTable.h), from press to release, as plain
// cells. Nothing here changes the store: a finished shape hands back the cells it changes,
// and the window writes them through the edit entry point as one operation. A freehand
// stroke writes at every move, through the canvas's own path; the session only follows it
// from press to release, so that autoscroll and cancel see every gesture alike. Buttons are
// numbered as the canvas numbers them: left 0, right 1, middle 2.
class ToolSession {
public:
    DrawingTool tool() const { return tool_; }
    // Choosing a tool cancels a drag and a paste under way; the selection stays.
    void setTool(DrawingTool tool);

    // Whether mouse events are the session's: with any tool but freehand, or while a block is
    // being pasted. Otherwise they paint freehand as always.
    bool takesMouse() const { return tool_ != DrawingTool::Freehand || paste_.has_value(); }
    bool dragging() const { return drag_.has_value(); }
    // Whether a drag of any tool (a freehand stroke too) is under way: a mouse resting near
    // the edge of the visible part then scrolls the view on.
    bool wantsAutoscroll() const { return drag_.has_value() || stroke_; }
    // A freehand stroke began or ended (the canvas writes its cells itself).
    void strokePressed() { stroke_ = tool_ == DrawingTool::Freehand && !paste_; }
    void strokeReleased() { stroke_ = false; }
    bool pasting() const { return paste_.has_value(); }

    // The cell under the mouse changed (it may lie off the grid).
    void move(const ToolContext& context, Cell cell);
    // A button went down on the cell under the mouse. A second button cancels the drag of the
    // first. Returns the operation a click finishes at once (placing the pasted block).
    std::optional<std::vector<CellChange>> press(const ToolContext& context, int button, Cell cell);
    // A button came up. Returns the operation the drag finishes, if any; an operation may
    // change no cell (it still counts as one, as a stroke that paints nothing does).
    std::optional<std::vector<CellChange>> release(const ToolContext& context, int button);

    // Escape: cancels the drag, else the paste, else drops the selection. Returns whether
    // there was anything to cancel.
    bool cancel();
    // The mouse is lost (the surface lost the focus): a drag under way is cancelled.
    void cancelDrag();

    // The selection, when it belongs to the level and grid shown.
    std::optional<CellRect> selection(const ToolContext& context) const;
    void dropSelection() {
        selection_.reset();
        stateChanged();
    }
    // Makes the rectangle (clipped to the grid) the selection of the level shown.
    void select(const ToolContext& context, const CellRect& rect);

    // The operation a release handed back was written, and the change count (see
    // ToolContext) stands at changeCount now. A move of the selection is remembered, so that
    // undo and redo take the selection's outline back and forth with the cells.
    void operationApplied(uint64_t changeCount);
    // An undo or redo wrote cells: the count stood at `before` and stands at `after`. When it
    // took back (or did again) the selection's last move, the selection follows its cells.
    void followUndo(const ToolContext& context, uint64_t before, uint64_t after);

    // "Paste selection": the block follows the mouse until a left click puts it down by the
    // rule, as often as the designer likes; Escape ends it.
    void startPaste(const ToolContext& context, CellBlock block, PasteRule rule);
    // Mirrors the block being pasted.
    void flipPaste(const ToolContext& context, bool horizontally);

    // Brings the overlay up to date: works it out again when the session's state or what it
    // reads of the context (the cells, the level, the grid, the item, the layer switches)
    // changed since it was last worked out, and otherwise keeps it. A fill under the mouse
    // is a flood fill; the frame asks for the overlay at every tick.
    void update(const ToolContext& context);
    const ToolOverlay& overlay() const { return overlay_; }
    // How often the overlay was worked out, for the tests that check it is not done twice.
    uint64_t overlayComputations() const { return computations_; }

private:
    enum class DragKind { Shape, Span, Move };
    struct Drag {
        DragKind kind = DragKind::Shape;
        int button = 0;
        Cell start;
        Cell current;
    };
    struct Selection {
        CellRect rect;
        int level = 0;
        int columns = 0;
        int rows = 0;
    };

    // Everything of the context the overlay is worked out from.
    struct OverlayInputs {
        uint64_t changeCount = 0;
        int level = 0;
        int columns = 0;
        int rows = 0;
        int32_t activeItem = 0;
        int32_t foregroundUnit = 0;
        PaintOptions options;
        bool operator==(const OverlayInputs&) const = default;
    };
    static OverlayInputs inputsOf(const ToolContext& context);

    std::vector<CellChange> dragChanges(const ToolContext& context) const;
    Cell moveTarget() const;
    // The session's state changed: the overlay must be worked out again.
    void stateChanged() { overlayInputs_.reset(); }
    void computeOverlay(const ToolContext& context);

    DrawingTool tool_ = DrawingTool::Freehand;
    Cell mouse_;
    std::optional<Drag> drag_;
    std::optional<Selection> selection_;
    std::optional<CellBlock> paste_;
    PasteRule pasteRule_ = PasteRule::Items;
    bool stroke_ = false;
    struct Moved {
        CellRect from;       // where the selection stood before the move
        CellRect to;         // and after it
        uint64_t count = 0;  // the change count when the selection stood at `to`, or at `from`
        bool undone = false; // the cells stand at `from`
    };
    std::optional<Moved> pendingMove_; // handed back by release, not yet written
    std::optional<Moved> moved_;
    ToolOverlay overlay_;
    std::optional<OverlayInputs> overlayInputs_; // what overlay_ shows; none when it is stale
    uint64_t computations_ = 0;
};

} // namespace brakkel
