#pragma once

#include "editing/DrawingTools.h"
#include "store/LevelStore.h"

#include <span>
#include <vector>

namespace brakkel {

// The tools of the "Drawing tool" menu, in its order; a tool's number is its row in the table.
enum class DrawingTool { Freehand, Line, Rectangle, FilledRectangle, FillArea, Select };

// How the mouse works a tool, from press to release.
enum class Gesture {
    Stroke, // freehand: every move writes at once (left paints, right erases)
    Shape,  // the cells between the press and the mouse, previewed, written at the release
    Span,   // the rectangle between the press and the mouse becomes the selection
};

// The small picture beside the canvas cursor's cross.
enum class CursorBadge { Pencil, Line, Outline, FilledBox, Bucket, DashedBox };

// The cells a shape gesture covers from its press cell to the cell under the mouse. They may
// lie off the grid; whoever applies them leaves those out.
using ToolCells = std::vector<Cell> (*)(const LevelStore& store, int level, Cell press, Cell mouse);

// One tool: everything the editor needs to know of it.
struct ToolRow {
    DrawingTool tool;
    Gesture gesture;
    ToolCells cells; // shape gestures only
    CursorBadge badge;
    const char* objectName; // the menu item's name
    const char* caption;
    const char* shortcut;
};

// Every tool, in the menu's order.
std::span<const ToolRow> drawingTools();
const ToolRow& toolRow(DrawingTool tool);

// How far a drag near an edge of the visible part scrolls in one step, in pixels along one
// axis: nothing inside the margin, and from the margin on the more the further the mouse
// lies toward and past the edge, up to a limit. pos is the mouse position, size the visible
// length, margin about a cell; negative toward the start.
int autoscrollStep(int pos, int size, int margin);

} // namespace brakkel
